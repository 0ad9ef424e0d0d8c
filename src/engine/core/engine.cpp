#include "engine/core/engine.hpp"

#include <array>
#include <utility>

#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"

namespace engine {
namespace {

struct HookEntry {
    int id;
    Engine::Hook hook;
};

std::array<std::vector<HookEntry>, static_cast<size_t>(Phase::Count)>& Hooks() {
    static auto* hooks =
        new std::array<std::vector<HookEntry>, static_cast<size_t>(Phase::Count)>();
    return *hooks;
}

int g_nextHookId = 1;
bool g_quit = false;
std::function<bool()> g_quitHandler;

void RunHooks(Phase phase) {
    auto& list = Hooks()[static_cast<size_t>(phase)];
    for (size_t i = 0; i < list.size(); ++i) list[i].hook();
}

}  // namespace

int Engine::AddHook(Phase phase, Hook hook) {
    int id = g_nextHookId++;
    Hooks()[static_cast<size_t>(phase)].push_back({id, std::move(hook)});
    return id;
}

void Engine::RemoveHook(int id) {
    for (auto& list : Hooks()) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].id == id) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
}

void Engine::Step(double realSeconds) {
    Time::BeginFrame(realSeconds);
    Scene& scene = Scene::Get();
    RunHooks(Phase::Events);
    Input::BeginFrame();
    RunHooks(Phase::Pointer);
    RunHooks(Phase::Physics);
    scene.RunUpdates();
    RunHooks(Phase::Update);
    Routines::ResumeFrame();
    RunHooks(Phase::Routines);
    RunHooks(Phase::Animate);
    RunHooks(Phase::Render);
    Routines::ResumeEndOfFrame();
    RunHooks(Phase::EndOfFrame);
    scene.FlushDestroyed();
    SceneManager::ApplyPendingLoad();
    RunHooks(Phase::Flush);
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
