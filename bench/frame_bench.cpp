// Cost of one frame of the headless engine in the shapes the game takes: many objects with a
// component each, many routines waiting, tweens and skeletons in progress. Each iteration is one
// Engine::Step at 60 frames a second.

#include <benchmark/benchmark.h>

#include <memory>

#include "common/wait_for_cache.hpp"
#include "engine/anim/skeleton_animation.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/time.hpp"
#include "engine/render/backend.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/tween.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A fresh headless engine for one benchmark, emptied again afterwards.
class Headless {
public:
    Headless() {
        engine::InitQuietLog();
        engine::Engine::Shutdown();
        engine::Backend::Install(engine::MakeNullBackend());
        engine::Backend::current()->Init({"bench", 1080, 1920});
    }
    ~Headless() {
        engine::Engine::Shutdown();
        engine::Backend::Uninstall();
    }
};

class Spinner : public engine::Component {
public:
    void Update() override {
        engine::Transform& t = transform();
        t.SetLocalRotation(t.localRotation() + engine::Time::deltaTime() * 90.0f);
    }
};

// Owns the waiting routines of a benchmark.
class Host : public engine::Component {
public:
    static engine::Routine EachFrame() {
        for (;;) co_await engine::NextFrame{};
    }
    static engine::Routine Cached(float seconds) {
        for (;;) co_await WaitForCache::Instance().Wait(seconds);
    }
};

void BM_FrameThousandObjects(benchmark::State& state) {
    Headless engineScope;
    for (int i = 0; i < 1000; ++i) engine::GameObject::Create("spinner")->AddComponent<Spinner>();
    engine::Engine::Step(kFrame);
    for (auto _ : state) engine::Engine::Step(kFrame);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameThousandObjects);

// range(0): 0 = every routine waits one frame; 1 = every routine waits a cached game-time wait
// of one frame's length, so all 1,000 are due every frame.
void BM_ResumeThousandRoutines(benchmark::State& state) {
    Headless engineScope;
    auto* host = engine::GameObject::Create("host")->AddComponent<Host>();
    const bool cached = state.range(0) == 1;
    for (int i = 0; i < 1000; ++i) {
        host->StartRoutine(cached ? Host::Cached(static_cast<float>(kFrame)) : Host::EachFrame());
    }
    engine::Engine::Step(kFrame);
    for (auto _ : state) engine::Engine::Step(kFrame);
    state.SetLabel(cached ? "cached game-time wait" : "next frame");
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ResumeThousandRoutines)->Arg(0)->Arg(1);

// 1,000 routines on cached waits of several seconds: most frames resume few of them, as in play.
void BM_ThousandRoutinesWaitingSeconds(benchmark::State& state) {
    Headless engineScope;
    auto* host = engine::GameObject::Create("host")->AddComponent<Host>();
    const float waits[] = {0.3f, 0.5f, 1.0f, 2.0f};
    for (int i = 0; i < 1000; ++i) host->StartRoutine(Host::Cached(waits[i % 4]));
    engine::Engine::Step(kFrame);
    for (auto _ : state) engine::Engine::Step(kFrame);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandRoutinesWaitingSeconds);

void BM_TwoHundredTweens(benchmark::State& state) {
    Headless engineScope;
    for (int i = 0; i < 200; ++i) {
        engine::GameObject* go = engine::GameObject::Create("tweened");
        // Long enough never to end while measured.
        engine::Tween::Move(*go, {100.0f, 50.0f, 0.0f}, 1.0e6f);
    }
    engine::Engine::Step(kFrame);
    for (auto _ : state) engine::Engine::Step(kFrame);
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_TwoHundredTweens);

void BM_FiftyLoopingSkeletons(benchmark::State& state) {
    Headless engineScope;
    auto data = std::make_shared<engine::SkeletonData>();
    auto& idle = data->AddAnimation("idle", 1.0f);
    for (int b = 0; b < 6; ++b) {
        int bone = data->AddBone({"bone" + std::to_string(b), "", {0, 0}, 0, {1, 1}, 1});
        idle.Key(bone, engine::BoneChannel::Y, 0.0f, 0.0f)
            .Key(bone, engine::BoneChannel::Y, 0.5f, 0.1f)
            .Key(bone, engine::BoneChannel::Y, 1.0f, 0.0f)
            .Key(bone, engine::BoneChannel::Rotation, 0.0f, -5.0f)
            .Key(bone, engine::BoneChannel::Rotation, 1.0f, 5.0f);
    }
    for (int i = 0; i < 50; ++i) {
        auto* sa =
            engine::GameObject::Create("skeleton")->AddComponent<engine::SkeletonAnimation>();
        sa->skeletonData = data;
        sa->SetAnimation(0, "idle", true);
    }
    engine::Engine::Step(kFrame);
    for (auto _ : state) engine::Engine::Step(kFrame);
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_FiftyLoopingSkeletons);

}  // namespace
