#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// Base of everything the scene owns (scene objects and components). Each object takes a slot in
// a table with a generation count, so weak handles can tell a live target from a destroyed one
// (or from a new object that reused the slot) without owning anything.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t SlotIndex() const { return _slot; }
    uint32_t SlotGeneration() const { return _generation; }
    // Goes up with every object destroyed. A pointer a handle gave stays good while this count
    // stands still, so a frame-by-frame reader may keep the pointer and ask the handle again
    // only after the count moved.
    static uint64_t DestroyedCount() { return _destroyedCount; }

    // The live object in a slot, or null when that generation is gone. Inline: every handle
    // asks it.
    static Object* Lookup(uint32_t slot, uint32_t generation) {
        const std::vector<Slot>* slots = _slots;
        if (!slots || slot >= slots->size()) return nullptr;
        const Slot& s = (*slots)[slot];
        return s.generation == generation ? s.object : nullptr;
    }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 0;
    };
    // Made with the first object and never destroyed, so objects that outlive static
    // destruction at exit can still unregister.
    static inline std::vector<Slot>* _slots = nullptr;
    static inline std::vector<uint32_t>* _freeSlots = nullptr;
    static inline uint64_t _destroyedCount = 0;

    uint32_t _slot = 0;
    uint32_t _generation = 0;
};

// Weak reference to a scene object or component. Tests empty once the target is destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(T* target) {
        if (target) {
            _slot = target->SlotIndex();
            _generation = target->SlotGeneration();
        }
    }

    T* Get() const {
        if (_generation == 0) return nullptr;
        return static_cast<T*>(Object::Lookup(_slot, _generation));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const {
        return _slot == o._slot && _generation == o._generation;
    }
    void Reset() { _slot = _generation = 0; }

private:
    uint32_t _slot = 0;
    uint32_t _generation = 0;  // 0: never set
};

}  // namespace engine
