#include "engine/core/scene.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/core/game_object.hpp"

namespace engine {

Scene& Scene::Get() {
    static Scene scene;
    return scene;
}

GameObject* Scene::Adopt(std::unique_ptr<GameObject> object) {
    GameObject* raw = object.get();
    _objects.push_back(std::move(object));
    return raw;
}

void Scene::RegisterComponent(Component* component) {
    _newComponents.push_back(component);
}

void Scene::QueueDestroy(GameObject* object) {
    _destroyQueue.push_back(object);
}

void Scene::QueueAwake(Component* component) {
    _awakeQueue.push_back(component);
}

void Scene::RunQueuedAwakes() {
    // Awake hooks may build more objects (and open scopes of their own): index afresh.
    for (size_t i = 0; i < _awakeQueue.size(); ++i) {
        Component* c = _awakeQueue[i];
        if (c->destroyed() || c->awoken()) continue;
        if (c->gameObject().activeInHierarchy()) c->RunAwake();
    }
    _awakeQueue.clear();
}

void Scene::MergeNewComponents() {
    for (Component* c : _newComponents) {
        if (!c->destroyed()) _components.push_back(c);
    }
    _newComponents.clear();
    _walkValid = false;
}

namespace {
// isActiveAndEnabled, inlined for the walk over every component.
bool Live(const Component* c) {
    return c->enabled() && !c->destroyed() && c->gameObject().activeInHierarchy();
}
}  // namespace

uint64_t Scene::LiveStamp() {
    return Component::stateGeneration;
}

// Pooled objects wait switched off with their components in the list, and in a steady frame
// nothing is switched on or off: the walk then goes straight to the live components. Once
// anything changes (even during the walk, by a hook) the rest of the list is looked at whole,
// so every component is visited exactly when the plain walk would visit it. `live`
// is told whether the component is known to be live (it is, while nothing changed).
template <class Visit>
bool Scene::WalkLive(size_t count, Visit&& visit) {
    const uint64_t stamp = LiveStamp();
    if (!_walkValid || _walkStamp != stamp) {
        _walk.clear();
        if (_walk.capacity() < count) _walk.reserve(_components.capacity());
        for (size_t i = 0; i < count; ++i) {
            if (Live(_components[i])) _walk.push_back({_components[i], static_cast<uint32_t>(i)});
        }
        _walkStamp = stamp;
        _walkValid = true;
    }
    size_t from = 0;
    for (const WalkEntry& e : _walk) {
        if (LiveStamp() != stamp) break;
        visit(e.component, e.index, true);
        from = e.index + 1;
    }
    if (LiveStamp() == stamp) return true;
    // Something changed under the walk: what is left is looked at as it is now.
    _walkValid = false;
    for (size_t i = from; i < count; ++i) visit(_components[i], i, false);
    return false;
}

// Apart from RunUpdates, so that the loop keeps nothing but its three values at hand across
// the calls.
[[gnu::noinline]] const Scene::WalkEntry* Scene::UpdateWhileSteady(const WalkEntry* e,
                                                                   const WalkEntry* end,
                                                                   uint64_t stamp) {
    for (; e != end; ++e) {
        e->component->Update();
        if (LiveStamp() != stamp) return e;
    }
    return end;
}

void Scene::RunUpdates() {
    if (!_newComponents.empty()) MergeNewComponents();
    // Components added during this phase wait in _newComponents, so the list is stable here.
    const size_t count = _components.size();
    bool quiet = false;
    auto update = [this, &quiet](Component* c, size_t, bool live) {
        // Most components (sprites, colliders, sounds) have nothing to do each frame.
        if (c->noUpdate() && c->started()) {
            quiet = true;
            return;
        }
        if (!(live || Live(c))) return;
        if (!c->started()) {
            c->MarkStarted();
            c->Start();
            if (!Live(c)) return;
        }
        c->Update();
        // Found to have no update of its own: it leaves the list at the end of this walk.
        if (c->noUpdate()) quiet = true;
    };
    const uint64_t stamp = LiveStamp();
    if (_walkStarted && _walkValid && _walkStamp == stamp) {
        // The steady frame: the last walk went through this very list unchanged, so every
        // component of it has started and has an update to call, and nothing is to start.
        const WalkEntry* end = _walk.data() + _walk.size();
        const WalkEntry* changed = UpdateWhileSteady(_walk.data(), end, stamp);
        if (changed != end) {
            // Something changed under the walk: what is left is looked at as it is now.
            _walkValid = false;
            _walkStarted = false;
            for (size_t i = changed->index + 1; i < count; ++i) update(_components[i], i, false);
        }
    } else {
        // Start hooks first, for everything live that has not started.
        WalkLive(count, [](Component* c, size_t, bool live) {
            if (c->started() || !(live || Live(c))) return;
            c->MarkStarted();
            c->Start();
        });
        _walkStarted = WalkLive(count, update);
    }
    // A started component without an update of its own is never looked at here again: it
    // leaves the list (in place, keeping the order of the rest), so the walk stays short.
    if (quiet) {
        auto done = [](Component* c) { return c->noUpdate() && c->started(); };
        _components.erase(std::remove_if(_components.begin(), _components.end(), done),
                          _components.end());
        _walkValid = false;
    }
}

void Scene::DestroyNow(GameObject* object) {
    // Children first, so a parent's hooks never see half-destroyed children.
    while (!object->transform().children().empty()) {
        DestroyNow(&object->transform().children().back()->gameObject());
    }
    for (auto& c : object->_components) {
        c->StopAllRoutines();
        // Switched off through its own record of being on, so that a later hook switching
        // the dying object or the component off finds it off already.
        c->MarkDestroyed();
        c->RefreshEnabledState();
        if (c->awoken()) c->OnDestroy();
    }
    object->_destroyRequested = true;
    object->transform().DetachFromParent();
    _componentsDirty = true;
}

void Scene::DropDeadComponents() {
    auto dead = [](Component* c) { return c->destroyed(); };
    _components.erase(std::remove_if(_components.begin(), _components.end(), dead),
                      _components.end());
    _newComponents.erase(std::remove_if(_newComponents.begin(), _newComponents.end(), dead),
                         _newComponents.end());
    _awakeQueue.erase(std::remove_if(_awakeQueue.begin(), _awakeQueue.end(), dead),
                      _awakeQueue.end());
    _componentsDirty = false;
    _walkValid = false;
}

void Scene::FlushDestroyed() {
    if (_destroyQueue.empty()) return;
    // Hooks may ask for more destruction: keep going until nothing is asked.
    std::vector<GameObject*> batch;
    while (!_destroyQueue.empty()) {
        batch.swap(_destroyQueue);
        for (GameObject* o : batch) {
            // A child destroyed together with its parent is already detached and marked.
            if (!o->_components.empty() && o->_components.front()->destroyed()) continue;
            DestroyNow(o);
        }
        batch.clear();
    }
    if (_componentsDirty) DropDeadComponents();
    auto gone = [](const std::unique_ptr<GameObject>& o) { return o->destroyRequested(); };
    // Keep the unique_ptrs alive until every list has forgotten them.
    std::vector<std::unique_ptr<GameObject>> graveyard;
    for (auto& o : _objects) {
        if (gone(o)) graveyard.push_back(std::move(o));
    }
    _objects.erase(std::remove(_objects.begin(), _objects.end(), nullptr), _objects.end());
    graveyard.clear();
}

void Scene::DestroyAll(bool everything) {
    for (auto& o : _objects) {
        if (o->transform().parent() == nullptr && (everything || !o->keptOnLoad())) {
            GameObject::Destroy(o.get());
        }
    }
    FlushDestroyed();
}

// --- SceneManager ---

namespace {

struct SceneRegistry {
    std::map<std::string, SceneManager::Setup, std::less<>> setups;
    std::string active;
    std::string pending;
    bool hasPending = false;
    std::string coming;              // while a change is applied
    SceneManager::ReadyCheck ready;  // set: changes are spread over frames
    bool hooksDue = false;           // the unload hooks of the last change are still to run
};

SceneRegistry& Registry() {
    static SceneRegistry r;
    return r;
}

std::vector<std::function<void()>>& UnloadHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

}  // namespace

void SceneManager::Register(const std::string& name, Setup setup) {
    Registry().setups[name] = std::move(setup);
}

bool SceneManager::IsRegistered(std::string_view name) {
    return Registry().setups.find(name) != Registry().setups.end();
}

bool SceneManager::LoadScene(std::string_view name) {
    auto& r = Registry();
    if (!IsRegistered(name)) {
        spdlog::error("no scene named '{}'", name);
        return false;
    }
    r.pending = std::string(name);
    r.hasPending = true;
    return true;
}

const std::string& SceneManager::ActiveSceneName() {
    return Registry().active;
}

std::string_view SceneManager::ComingSceneName() {
    return Registry().coming;
}

bool SceneManager::HasPendingLoad() {
    return Registry().hasPending;
}

namespace {
void RunUnloadHooks() {
    for (auto& hook : UnloadHooks()) hook();
}
}  // namespace

void SceneManager::ApplyPendingLoad() {
    auto& r = Registry();
    if (r.hooksDue) {
        r.hooksDue = false;
        RunUnloadHooks();
    }
    if (!r.hasPending) return;
    const bool spread = r.ready && !r.active.empty();
    if (spread && !r.ready(r.pending)) return;
    r.hasPending = false;
    std::string name = r.pending;
    r.coming = name;
    Scene::Get().DestroyAll(false);
    r.active = name;
    spdlog::info("scene '{}' loaded", name);
    auto it = r.setups.find(name);
    {
        BuildScope scope;
        it->second();
    }
    r.coming.clear();
    if (spread) {
        r.hooksDue = true;
    } else {
        RunUnloadHooks();
    }
}

void SceneManager::SpreadOverFrames(ReadyCheck ready) {
    Registry().ready = std::move(ready);
}

void SceneManager::AddUnloadHook(std::function<void()> hook) {
    UnloadHooks().push_back(std::move(hook));
}

void SceneManager::ClearRegistry() {
    auto& r = Registry();
    r.setups.clear();
    r.active.clear();
    r.pending.clear();
    r.hasPending = false;
    r.ready = nullptr;
    if (r.hooksDue) {
        r.hooksDue = false;
        RunUnloadHooks();
    }
}

// --- Templates ---

namespace {
struct TemplateEntry {
    Templates::Factory factory;
    std::vector<std::string> pictures;
};

std::map<std::string, TemplateEntry, std::less<>>& Factories() {
    static std::map<std::string, TemplateEntry, std::less<>> f;
    return f;
}
}  // namespace

void Templates::Register(const std::string& path, Factory factory,
                         std::vector<std::string> pictures) {
    Factories()[path] = {std::move(factory), std::move(pictures)};
}

bool Templates::Exists(std::string_view path) {
    return Factories().find(path) != Factories().end();
}

const std::vector<std::string>& Templates::Pictures(std::string_view path) {
    static const std::vector<std::string> none;
    auto it = Factories().find(path);
    return it == Factories().end() ? none : it->second.pictures;
}

GameObject* Templates::Instantiate(std::string_view path) {
    auto it = Factories().find(path);
    if (it == Factories().end()) {
        spdlog::error("no object template at '{}'", path);
        return nullptr;
    }
    BuildScope scope;
    GameObject* root = it->second.factory();
    if (root) root->SetTemplatePath(std::string(path));
    return root;
}

void Templates::Clear() {
    Factories().clear();
}

}  // namespace engine
