// Heap use of steady frames. This program replaces the global allocator with one that counts,
// so it runs in the plain build only (the sanitizers own operator new).

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>

#include "common/wait_for_cache.hpp"
#include "engine/anim/skeleton_animation.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/time.hpp"
#include "engine/render/backend.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/opacity_group.hpp"
#include "engine/tween/tween.hpp"

#include "alloc/counting_allocator.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::GameObject;
using engine::NextFrame;
using engine::Routine;

// A component of the kind the game is full of: routines pausing on shared waits, one that
// looks every frame, one on real time and one on a condition, plus per-frame work.
class Busy : public engine::Component {
public:
    // Raised by the three cached waits and the real-time one together: at full speed about 10 + 2
    // + 1 + 4 a second.
    int ticks = 0;
    int frames = 0;

    // Six endless routines for each component. None of them returns, so the counted frames hold
    // only their waiting and resuming, not the starting of new ones.
    void Start() override {
        StartRoutine(Every(this, 0.1f));
        StartRoutine(Every(this, 0.5f));
        StartRoutine(Every(this, 1.0f));
        StartRoutine(EachFrame(this));
        StartRoutine(RealTime(this));
        StartRoutine(Condition(this));
    }
    void Update() override {
        engine::Transform& t = transform();
        t.SetLocalRotation(t.localRotation() + engine::Time::deltaTime() * 10.0f);
    }

private:
    // The routines are static and take the component as a plain pointer, so it has to live as long
    // as they run. The wait comes from the cache, which hands out one shared object per duration,
    // so all 40 components pause on the same three.
    static Routine Every(Busy* self, float seconds) {
        for (;;) {
            co_await WaitForCache::Instance().Wait(seconds);
            ++self->ticks;
        }
    }
    static Routine EachFrame(Busy* self) {
        for (;;) {
            co_await NextFrame{};
            ++self->frames;
        }
    }
    // Builds a new wait each time round, unlike Every, so this kind of pause is measured as well.
    // Slow motion does not stretch it.
    static Routine RealTime(Busy* self) {
        for (;;) {
            co_await engine::WaitForSecondsRealtime(0.25f);
            ++self->ticks;
        }
    }
    // Watches the count that EachFrame raises; 0 is a multiple of 7 too, so it can hold from the
    // very start. The NextFrame after it lets a frame go by each round, otherwise the loop could
    // meet the same true condition again at once.
    static Routine Condition(Busy* self) {
        for (;;) {
            co_await engine::WaitUntil([self] { return self->frames % 7 == 0; });
            co_await NextFrame{};
        }
    }
};

// A loop of 0.8 s. The body ends at the height it began, while the arm's turn jumps from 10 back
// to -10 degrees at the seam. The arm's alpha has its last key at 0.4 s, so the second half of
// each loop plays past the end of that track.
std::shared_ptr<engine::SkeletonData> Skeleton() {
    auto data = std::make_shared<engine::SkeletonData>();
    int body = data->AddBone({"body", "", {0, 0}, 0, {1, 1}, 1});
    int arm = data->AddBone({"arm", "body", {0.3f, 0}, 0, {1, 1}, 1});
    data->AddAnimation("idle", 0.8f)
        .Key(body, engine::BoneChannel::Y, 0.0f, 0.0f)
        .Key(body, engine::BoneChannel::Y, 0.4f, 0.1f)
        .Key(body, engine::BoneChannel::Y, 0.8f, 0.0f)
        .Key(arm, engine::BoneChannel::Rotation, 0.0f, -10.0f)
        .Key(arm, engine::BoneChannel::Rotation, 0.8f, 10.0f)
        .Key(arm, engine::BoneChannel::Alpha, 0.0f, 1.0f)
        .Key(arm, engine::BoneChannel::Alpha, 0.4f, 0.5f);
    return data;
}

class SteadyFrames : public EngineTest {
protected:
    void SetUp() override {
        engine::InitQuietLog();
        EngineTest::SetUp();
    }
};

}  // namespace

// Checks the counter itself, since a zero from a counter that misses some way of allocating would
// prove nothing. Each way must add exactly one to both counts, so the release that follows it must
// add none.
TEST(CountingAllocator, SeesHeapUse) {
    // Through volatiles, so the optimiser cannot drop the pairs of calls.
    static int* volatile sink = nullptr;
    static void* volatile raw = nullptr;
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"new",
         [] {
             sink = new int(3);
             delete sink;
         }},
        {"malloc",
         [] {
             raw = std::malloc(24);
             std::free(raw);
         }},
        {"calloc",
         [] {
             raw = std::calloc(3, 8);
             std::free(raw);
         }},
        {"realloc of nothing",
         [] {
             // With a null pointer realloc acts as malloc, so it has to count as one new block.
             raw = std::realloc(nullptr, 40);
             std::free(raw);
         }},
        {"aligned_alloc",
         [] {
             // The size is a multiple of the alignment, as aligned_alloc asks.
             raw = std::aligned_alloc(64, 128);
             std::free(raw);
         }},
    };
    for (const auto& [name, allocate] : ways) {
        size_t before = AllocationCount();
        size_t ownBefore = OwnAllocationCount();
        // The table of functions is built before the counts are read, so its own heap use stays
        // out of the difference.
        allocate();
        EXPECT_EQ(AllocationCount(), before + 1) << name;
        EXPECT_EQ(OwnAllocationCount(), ownBefore + 1) << name << " is the program's own";
    }
}

TEST_F(SteadyFrames, RoutinesTweensAndALoopingSkeletonAllocateNothing) {
    std::vector<Busy*> busy;
    for (int i = 0; i < 40; ++i) {
        GameObject* go = GameObject::Create("busy");
        busy.push_back(go->AddComponent<Busy>());
        auto* sprite = go->AddComponent<engine::SpriteRenderer>();
        auto* group = go->AddComponent<engine::OpacityGroup>();
        // Tweens still in progress at the last frame, some on real time.
        engine::Tween::Move(*go, {10.0f + i, 5.0f, 0.0f}, 30.0f);
        // The run is 600 frames, 10 s of real time, so even this shortest tween of 25 s is far
        // from its end, on either clock.
        engine::Tween::Scale(*go, 2.0f, 25.0f).SetUnscaled();
        engine::Tween::Fade(*sprite, 0.0f, 40.0f).SetEase(engine::Ease::Linear);
        engine::Tween::Fade(*group, 0.2f, 35.0f).SetUnscaled();
    }
    int counted = 0;
    engine::Tween::Int(0, 100000, 60.0f, [&counted](int v) { counted = v; });

    int loops = 0;
    GameObject* hero = GameObject::Create("hero");
    auto* sa = hero->AddComponent<engine::SkeletonAnimation>();
    sa->skeletonData = Skeleton();
    sa->FindBone("arm")->AddComponent<engine::SpriteRenderer>();
    sa->SetAnimation(0, "idle", true).OnComplete([&loops] { ++loops; });

    // Half a second for starting the components and their first waits. The skeleton's first loop
    // ends at 0.8 s, so every loop end and its callback fall within the counted frames.
    constexpr int kWarmUp = 30;
    for (int frame = 0; frame < kWarmUp; ++frame) engine::Engine::Step(1.0 / 60.0);
    size_t before = AllocationCount();
    for (int frame = kWarmUp; frame < 600; ++frame) {
        if (frame == 300) engine::Time::SetTimeScale(0.5f);  // slow motion changes nothing
        engine::Engine::Step(1.0 / 60.0);
    }
    size_t steady = AllocationCount() - before;

    EXPECT_EQ(steady, 0u) << "heap allocations in " << 600 - kWarmUp << " steady frames";
    // The scene really ran.
    EXPECT_GT(busy.front()->ticks, 100);
    // Counted by frames, not seconds, so the slow motion from frame 300 takes nothing off it.
    EXPECT_GT(busy.front()->frames, 590);
    EXPECT_GT(counted, 0);
    // On scaled time the run lasts 5 + 2.5 = 7.5 s, which holds nine whole loops of 0.8 s.
    EXPECT_GT(loops, 8);
    // Four tweens on each of 40 objects and the integer one, 161 in all: none ended, so the zero
    // is for running tweens, not finished ones.
    EXPECT_EQ(engine::Tween::Count(), 40u * 4 + 1);
}
