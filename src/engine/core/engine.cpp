#include "engine/core/engine.hpp"

#include <array>
#include <utility>

#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"

namespace engine {
namespace {

// The hooks of one phase in the order they run, and their ids beside them (apart, so that
// the walk over the hooks, every phase of every frame, reads nothing but the hooks).
struct HookList {
    std::vector<Engine::Hook> hooks;
    std::vector<int> ids;
};

using HookLists = std::array<HookList, static_cast<size_t>(Phase::Count)>;

// Made with the first hook and never destroyed (hooks may be removed during static destruction
// at exit). A plain pointer, not a function's static: every phase of every frame reads it.
HookLists* g_hooks = nullptr;

HookLists& Hooks() {
    if (!g_hooks) g_hooks = new HookLists();
    return *g_hooks;
}

int g_nextHookId = 1;
bool g_quit = false;
std::function<bool()> g_quitHandler;

// A hook may add hooks (to this very phase too): the list is indexed afresh at every step.
inline void RunHooks(HookLists& hooks, Phase phase) {
    auto& list = hooks[static_cast<size_t>(phase)].hooks;
    for (size_t i = 0; i < list.size(); ++i) list[i]();
}

void RunHooks(Phase phase) {
    RunHooks(Hooks(), phase);
}

}  // namespace

int Engine::AddHook(Phase phase, Hook hook) {
    int id = g_nextHookId++;
    HookList& list = Hooks()[static_cast<size_t>(phase)];
    list.hooks.push_back(std::move(hook));
    list.ids.push_back(id);
    return id;
}

void Engine::RemoveHook(int id) {
    for (auto& list : Hooks()) {
        for (size_t i = 0; i < list.ids.size(); ++i) {
            if (list.ids[i] == id) {
                list.ids.erase(list.ids.begin() + static_cast<std::ptrdiff_t>(i));
                list.hooks.erase(list.hooks.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
}

void Engine::Step(double realSeconds) {
    Time::BeginFrame(realSeconds);
    Scene& scene = Scene::Get();
    HookLists& hooks = Hooks();
    RunHooks(hooks, Phase::Events);
    Input::BeginFrame();
    RunHooks(hooks, Phase::Pointer);
    RunHooks(hooks, Phase::Physics);
    scene.RunUpdates();
    RunHooks(hooks, Phase::Update);
    Routines::ResumeFrame();
    RunHooks(hooks, Phase::Routines);
    RunHooks(hooks, Phase::Animate);
    RunHooks(hooks, Phase::Render);
    Routines::ResumeEndOfFrame();
    RunHooks(hooks, Phase::EndOfFrame);
    scene.FlushDestroyed();
    SceneManager::ApplyPendingLoad();
    RunHooks(hooks, Phase::Flush);
}

void Engine::Shutdown() {
    Scene::Get().DestroyAll(true);
    Routines::Clear();
    RunHooks(Phase::Shutdown);
    Time::Reset();
    Input::Reset();
    g_quit = false;
}

bool Engine::quitRequested() {
    return g_quit;
}
void Engine::RequestQuit() {
    if (g_quitHandler && g_quitHandler()) return;
    g_quit = true;
}

void Engine::QuitNow() {
    g_quit = true;
}

void Engine::SetQuitHandler(std::function<bool()> handler) {
    g_quitHandler = std::move(handler);
}

}  // namespace engine
