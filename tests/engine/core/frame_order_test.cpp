/*
 * Pins down the order of work within one frame. Hooks on the engine phases, a component with two
 * routines and a scene builder all append to one shared log, and the test compares that log after
 * a single step.
 */
#include <string>
#include <vector>

#include "support/engine_fixture.hpp"

namespace {

using engine::Phase;

class Marker : public engine::Component {
public:
    // Must be set before the first step, as Update and the routines use it unchecked.
    std::vector<std::string>* log = nullptr;
    void Update() override { log->push_back("update"); }
    engine::Routine Run() {
        for (;;) {
            co_await engine::NextFrame{};
            log->push_back("routine");
        }
    }
    engine::Routine AtEnd() {
        for (;;) {
            co_await engine::WaitForEndOfFrame{};
            log->push_back("end-of-frame routine");
        }
    }
    void OnDestroy() override { log->push_back("destroyed"); }
};

class FrameOrder : public EngineTest {};

TEST_F(FrameOrder, PhasesRunInTheirOrder) {
    std::vector<std::string> log;
    std::vector<int> hooks;
    const std::pair<Phase, const char*> phases[] = {
        {Phase::Events, "events"},   {Phase::Pointer, "pointer"}, {Phase::Physics, "physics"},
        {Phase::Animate, "animate"}, {Phase::Render, "render"},   {Phase::Flush, "flush"},
    };
    for (auto [phase, name] : phases) {
        // The name is copied into the hook, but the log is held by reference, so the hooks are
        // removed before the test returns.
        hooks.push_back(
            engine::Engine::AddHook(phase, [&log, n = std::string(name)] { log.push_back(n); }));
    }
    engine::SceneManager::Register("Next", [&log] { log.push_back("scene built"); });
    auto* m = engine::GameObject::Create("m")->AddComponent<Marker>();
    m->log = &log;
    m->StartRoutine(m->Run());
    m->StartRoutine(m->AtEnd());
    Step();
    // Drops the first frame's entries; the expected list covers the second frame alone.
    log.clear();
    // Both requests are made before the step, yet take effect only after the end-of-frame routine,
    // with the destruction ahead of the new scene.
    engine::GameObject::Destroy(&m->gameObject());
    engine::SceneManager::LoadScene("Next");
    Step();
    for (int id : hooks) engine::Engine::RemoveHook(id);
    engine::SceneManager::ClearRegistry();
    EXPECT_EQ(log, (std::vector<std::string>{"events", "pointer", "physics", "update", "routine",
                                             "animate", "render", "end-of-frame routine",
                                             "destroyed", "scene built", "flush"}));
}

}  // namespace
