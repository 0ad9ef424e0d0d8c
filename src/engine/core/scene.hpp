#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class GameObject;

// Every scene object of the running game, and the component lists the frame walks. New
// components join the update list at the start of the next update phase; destroyed objects
// leave at the frame's flush point.
class Scene {
public:
    static Scene& Get();

    const std::vector<std::unique_ptr<GameObject>>& objects() const { return _objects; }
    size_t componentCount() const { return _components.size(); }

    // Frame phase 3: start hooks (once), then per-frame updates.
    void RunUpdates();
    // Frame phase 8: destroys what was requested this frame (and whatever that destruction
    // requests in turn).
    void FlushDestroyed();
    // Destroys every object except those kept across scene loads; with `everything`, those too.
    void DestroyAll(bool everything);

    // Called by GameObject; not for game code.
    GameObject* Adopt(std::unique_ptr<GameObject> object);
    void RegisterComponent(Component* component);
    void QueueDestroy(GameObject* object);
    void QueueAwake(Component* component);
    int buildDepth = 0;
    void RunQueuedAwakes();

private:
    void DestroyNow(GameObject* object);
    void MergeNewComponents();
    void DropDeadComponents();
    // What isActiveAndEnabled of every component depends on, as one number that changes with
    // any of it.
    static uint64_t LiveStamp();
    // Calls `visit(component, i, live)` for each i in [0, count) in order, leaving out
    // components that were not live when the walk list was made and have not changed since.
    // True when it went through the whole walk list with nothing changing.
    template <class Visit>
    bool WalkLive(size_t count, Visit&& visit);

    // A live component and its place in _components. The walk calls through the pointer, so
    // a steady frame reads this list and the components it updates, nothing else.
    struct WalkEntry {
        Component* component;
        uint32_t index;
    };
    // The steady frame's walk: calls the update of each entry of [e, end) in order while
    // nothing changes. Returns end, or the entry whose update changed something.
    static const WalkEntry* UpdateWhileSteady(const WalkEntry* e, const WalkEntry* end,
                                              uint64_t stamp);

    std::vector<WalkEntry> _walk;  // the live ones, as of _walkStamp
    uint64_t _walkStamp = 0;
    bool _walkValid = false;
    // The last update walk went through the whole walk list with nothing changing: every
    // component of it has started and has an update of its own (those found without one
    // leave the list at the end of that walk).
    bool _walkStarted = false;

    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Component*> _components;
    std::vector<Component*> _newComponents;
    std::vector<GameObject*> _destroyQueue;
    std::vector<Component*> _awakeQueue;
    bool _componentsDirty = false;
};

// Scenes are built by registered set-up functions and loaded by name; a load takes effect at
// the end of the current frame, after deferred destruction.
class SceneManager {
public:
    using Setup = std::function<void()>;

    static void Register(const std::string& name, Setup setup);
    static bool IsRegistered(std::string_view name);
    // Requests the scene; false when no such scene is registered.
    static bool LoadScene(std::string_view name);
    static const std::string& ActiveSceneName();
    static bool HasPendingLoad();
    // While a scene change is applied (the old scene's objects being destroyed, the new one
    // built), the scene coming in; empty at any other time (Engine::Shutdown included).
    static std::string_view ComingSceneName();
    // Frame phase 8: destroys every object not kept, builds the requested scene, then runs the
    // unload hooks.
    static void ApplyPendingLoad();
    // `hook` runs at every scene change once the old scene is gone and the new one is built:
    // what the new scene took up again is held again, what only the old one used can be let
    // go. Kept across ClearRegistry.
    static void AddUnloadHook(std::function<void()> hook);
    // Where one thread does all the loading (the browser), a scene change is spread over
    // frames: with `ready` set, a requested scene is built only once ready(name) says it can
    // be without a long frame (asked once a frame, the old scene playing on meanwhile; the
    // first scene is built at once), and the unload hooks run at the end of the new scene's
    // first frame. Unset (the default, and after ClearRegistry), a change is made in one frame.
    using ReadyCheck = std::function<bool(const std::string& scene)>;
    static void SpreadOverFrames(ReadyCheck ready);
    // Forget every registration (tests).
    static void ClearRegistry();
};

// Object templates: named factories that build a whole object tree. Reached by resource path
// ("Prefabs/Hero").
class Templates {
public:
    using Factory = std::function<GameObject*()>;

    // `pictures`: the picture resources a copy of the template draws, so a loader can have
    // them decoded before it builds one (see Pictures).
    static void Register(const std::string& path, Factory factory,
                         std::vector<std::string> pictures = {});
    static bool Exists(std::string_view path);
    // The pictures the template at `path` was registered with (none for an unknown path).
    static const std::vector<std::string>& Pictures(std::string_view path);
    // Builds a copy of the template at the top level of the scene, active or inactive as the
    // template makes it. Null (and a log line) when there is no such template.
    static GameObject* Instantiate(std::string_view path);
    static void Clear();
};

}  // namespace engine
