#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class GameObject;
class Transform;
class Collider;

// Base of game logic. A component lives on one scene object and is owned by it.
//
// Hooks, in the order the engine calls them:
// - Awake: once, when the object is first active in the hierarchy. A copy of a template is
//   built whole before any Awake of it runs, so Awake may look for siblings and children.
// - OnEnable / OnDisable: each time the component becomes (or stops being) enabled on an
//   active object. OnEnable follows Awake.
// - Start: once, in the update phase before the component's first Update.
// - Update: every frame while enabled on an active object. The base version does nothing and
//   marks the component as one without an update, which the frame then passes over for good:
//   an override must not call it, unless it never has anything to do (a kind whose parent
//   class updates and it does not).
// - OnTriggerEnter: when one of this object's trigger colliders begins to touch another.
// - OnDestroy: when the object is destroyed (at the frame's flush point), if Awake ran.
//
// Routines started here belong to this component: deactivating the object or destroying it
// stops them; disabling the component does not.
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *_gameObject; }
    // Defined with GameObject (game_object.hpp), inline: the frame asks it everywhere.
    inline Transform& transform() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    RoutineId StartRoutine(Routine routine) { return Routines::Start(this, std::move(routine)); }
    void StopRoutine(RoutineId id) { Routines::Stop(id); }
    void StopAllRoutines() { Routines::StopAll(this); }

    // Calls one of this component's own operations after `seconds` of game time.
    template <class T>
    void Invoke(void (T::*operation)(), float seconds) {
        StartRoutine(DelayedCall(static_cast<T*>(this), operation, seconds));
    }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() { _noUpdate = true; }
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnDestroy() {}

    // Engine bookkeeping, not for game code.
    bool awoken() const { return _awoken; }
    bool started() const { return _started; }
    void MarkStarted() { _started = true; }
    // The class has no Update of its own (learnt from the first call).
    bool noUpdate() const { return _noUpdate; }
    void RunAwake();
    void RefreshEnabledState();
    bool destroyed() const { return _destroyed; }
    void MarkDestroyed() {
        _destroyed = true;
        ++stateGeneration;
    }
    // Bumped whenever a component is enabled, disabled or destroyed, and with every change of
    // an object's active flag or parent: all isActiveAndEnabled depends on, in one number, so
    // the frame can tell nothing changed.
    static inline uint64_t stateGeneration = 0;

    // Kinds the frame looks for on every object it walks, marked by their constructors so that
    // finding them takes no dynamic_cast.
    enum Trait : uint8_t { kOpacityGroupTrait = 1 };
    bool HasTrait(Trait trait) const { return (_traits & trait) != 0; }

protected:
    void AddTrait(Trait trait) { _traits = static_cast<uint8_t>(_traits | trait); }

private:
    friend class GameObject;

    template <class T>
    static Routine DelayedCall(T* self, void (T::*operation)(), float seconds) {
        co_await WaitForSeconds(seconds);
        (self->*operation)();
    }

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _liveState = false;  // last reported isActiveAndEnabled, for OnEnable/OnDisable
    bool _destroyed = false;
    bool _noUpdate = false;
    uint8_t _traits = 0;
};

}  // namespace engine
