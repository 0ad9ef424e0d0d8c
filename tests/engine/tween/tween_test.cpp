/*
 * Runs each kind of tween through the engine frame by frame and checks the values it writes, when
 * its completion runs and what makes it end early. A test starts a tween through the static Tween
 * calls, advances frames with Step, then reads the object or a counter that the callbacks raise.
 * Frame counts stand for durations: at normal time scale sixty steps make one second, so a 0.5 s
 * tween ends on its thirtieth step. The live tweens are shared by the whole engine, which is why
 * tests can check Tween::Count for leftovers and why Engine::Shutdown clears them. The last test
 * needs no frames and checks how nested opacity groups combine.
 */
#include "engine/tween/tween.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/opacity_group.hpp"
#include "support/engine_fixture.hpp"

using engine::Ease;
using engine::GameObject;
using engine::Tween;
using engine::TweenRef;
using engine::Vec3;

namespace {

class TweenTest : public EngineTest {};

// Allows 1e-4 per axis, because eased values gather float rounding over many steps. The label
// matters in the table-driven test, where the same check runs for several kinds.
void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// One kind of tween over 0.5 s from a known start to a known end, read back as a vector.
struct KindCase {
    const char* name;
    // Both functions take the object as an argument, since the table is built before the object
    // each case runs on exists.
    std::function<TweenRef(GameObject&)> start;
    std::function<Vec3(GameObject&)> read;
    // The start must match what a fresh target reads before any frame, as the halfway value is
    // computed from both ends.
    Vec3 from;
    Vec3 to;
};

// Scalar kinds are read into x with y and z at zero, so one vector comparison serves alphas,
// scales and positions alike. A new kind needs a row here, and MakeTarget must supply any
// component it works on.
std::vector<KindCase> Kinds() {
    return {
        {"Move",
         [](GameObject& go) {
             return Tween::Move(go, {4, -2, 0}, 0.5f);
         },
         [](GameObject& go) { return go.transform().position(); },
         {0, 0, 0},
         {4, -2, 0}},
        {"Scale",
         [](GameObject& go) { return Tween::Scale(go, 0.0f, 0.5f); },
         [](GameObject& go) { return go.transform().localScale(); },
         {1, 1, 1},
         {0, 0, 0}},
        {"ScaleTo",
         [](GameObject& go) {
             return Tween::ScaleTo(go, {2, 3, 0}, 0.5f);
         },
         [](GameObject& go) { return go.transform().localScale(); },
         {1, 1, 1},
         {2, 3, 0}},
        {"FadeSprite",
         [](GameObject& go) {
             return Tween::Fade(*go.GetComponent<engine::SpriteRenderer>(), 0.0f, 0.5f);
         },
         [](GameObject& go) {
             return Vec3{go.GetComponent<engine::SpriteRenderer>()->color.a, 0, 0};
         },
         {1, 0, 0},
         {0, 0, 0}},
        {"FadeGroup",
         [](GameObject& go) {
             return Tween::Fade(*go.GetComponent<engine::OpacityGroup>(), 0.0f, 0.5f);
         },
         [](GameObject& go) {
             return Vec3{go.GetComponent<engine::OpacityGroup>()->alpha, 0, 0};
         },
         {1, 0, 0},
         {0, 0, 0}},
    };
}

// Carries both things that can be faded, so the same object suits every row of Kinds.
GameObject* MakeTarget() {
    GameObject* go = GameObject::Create("target");
    go->AddComponent<engine::SpriteRenderer>();
    go->AddComponent<engine::OpacityGroup>();
    return go;
}

}  // namespace

TEST_F(TweenTest, EachKindEasesOutAndLandsOnItsEndAtItsDuration) {
    for (const KindCase& k : Kinds()) {
        // Each case starts from an empty engine, so the final count of zero speaks for this kind
        // alone.
        engine::Engine::Shutdown();
        GameObject* go = MakeTarget();
        int completions = 0;
        k.start(*go).OnComplete([&] { ++completions; });
        ExpectNear(k.read(*go), k.from, std::string(k.name) + " before the first frame");

        Step(15);  // half the time: out-quad has covered three quarters of the way
        ExpectNear(k.read(*go), k.from + (k.to - k.from) * 0.75f, std::string(k.name) + " half");
        // 15 + 14 = 29 frames is about 0.483 s, one frame short of the end. Together with the
        // single step below, this pins completion to frame 30 exactly.
        Step(14);
        EXPECT_EQ(completions, 0) << k.name << " completed a frame early";
        Step(1);
        ExpectNear(k.read(*go), k.to, std::string(k.name) + " at its duration");
        EXPECT_EQ(completions, 1) << k.name;
        // Runs well past the end to show that completion fires once and the finished tween has
        // left the list.
        Step(30);
        EXPECT_EQ(completions, 1) << k.name << " completion ran again";
        EXPECT_EQ(Tween::Count(), 0u) << k.name;
    }
}

TEST_F(TweenTest, StartsFromTheCurrentValueAndTakesTheEaseItIsGiven) {
    GameObject* go = GameObject::Create("go");
    go->transform().SetLocalScale({0.5f, 0.5f, 0});
    Tween::ScaleTo(*go, {1, 1, 0}, 1.0f).SetEase(Ease::Linear);
    Step(30);
    // Half of the way from 0.5 to 1 gives 0.75. The default out-quad would give 0.875 here, so the
    // check also proves that the ease was replaced.
    ExpectNear(go->transform().localScale(), {0.75f, 0.75f, 0}, "linear, halfway from 0.5");
}

TEST_F(TweenTest, MoveFollowsTheWorldPositionUnderAScaledParent) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetLocalScale({2, 2, 1});
    GameObject* child = GameObject::Create("child");
    child->transform().SetParent(&parent->transform(), false);
    Tween::Move(*child, {0, 4, 0}, 0.25f);
    Step(15);
    ExpectNear(child->transform().position(), {0, 4, 0}, "world end");
    // The parent sits at x 10 with scale 2, so world (0, 4, 0) is local ((0 - 10) / 2, 4 / 2, 0) =
    // (-5, 2, 0).
    ExpectNear(child->transform().localPosition(), {-5, 2, 0}, "local under the parent");
}

TEST_F(TweenTest, KillStopsWithoutCompletion) {
    GameObject* go = MakeTarget();
    GameObject* other = GameObject::Create("other");
    int completions = 0;
    Tween::Move(*go, {10, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
    Tween::Fade(*go->GetComponent<engine::SpriteRenderer>(), 0.0f, 1.0f).OnComplete([&] {
        ++completions;
    });
    TweenRef kept = Tween::Move(*other, {1, 0, 0}, 1.0f);
    Step(10);
    Vec3 where = go->transform().position();

    // Two, because the fade was started on a component yet counts under the object that owns it.
    // The other object's tween is left running.
    EXPECT_EQ(Tween::Kill(*go), 2);
    EXPECT_EQ(Tween::CountOf(*go), 0u);
    EXPECT_TRUE(kept.IsActive());
    Step(120);
    EXPECT_EQ(completions, 0);
    ExpectNear(go->transform().position(), where, "a killed tween moved on");

    TweenRef single = Tween::Scale(*go, 3.0f, 1.0f).OnComplete([&] { ++completions; });
    single.Kill();
    EXPECT_FALSE(single.IsActive());
    // A handle to a dead tween still accepts chained calls. Adding 10 rather than 1 would show in
    // the count which callback had run.
    single.OnComplete([&] { completions += 10; }).SetEase(Ease::Linear);  // ignored, no crash
    Step(120);
    EXPECT_EQ(completions, 0);
    ExpectNear(go->transform().localScale(), {1, 1, 1}, "killed before its first step");
}

TEST_F(TweenTest, ScaledTweensStandStillAtTimeScaleZeroUnscaledOnesRunOn) {
    GameObject* scaled = GameObject::Create("scaled");
    GameObject* real = GameObject::Create("real");
    int scaledDone = 0;
    int realDone = 0;
    Tween::Move(*scaled, {1, 0, 0}, 0.5f).OnComplete([&] { ++scaledDone; });
    Tween::Move(*real, {1, 0, 0}, 0.5f).SetUnscaled().OnComplete([&] { ++realDone; });
    engine::Time::SetTimeScale(0.0f);
    Step(30);
    // The scaled tween must not have moved at all, hence the exact comparison, while the unscaled
    // one finished in the same 30 frames.
    EXPECT_EQ(scaled->transform().position(), Vec3(0, 0, 0));
    EXPECT_EQ(scaledDone, 0);
    EXPECT_EQ(realDone, 1);
    ExpectNear(real->transform().position(), {1, 0, 0}, "unscaled end");

    engine::Time::SetTimeScale(0.5f);  // half speed: 0.5 s of game time takes 60 frames
    Step(59);
    EXPECT_EQ(scaledDone, 0);
    Step(1);
    EXPECT_EQ(scaledDone, 1);
}

TEST_F(TweenTest, TweenOfADestroyedObjectEndsSilently) {
    GameObject* go = MakeTarget();
    GameObject* holder = GameObject::Create("holder");
    int completions = 0;
    int updates = 0;
    Tween::Move(*go, {1, 0, 0}, 0.5f).OnComplete([&] { ++completions; });
    Tween::Fade(*go->GetComponent<engine::OpacityGroup>(), 0.0f, 0.5f).OnComplete([&] {
        ++completions;
    });
    // An integer tween drives no object of its own, so SetTarget is what ties its life to go.
    Tween::Int(0, 10, 0.5f, [&](int) { ++updates; }).SetTarget(*go);
    Tween::Move(*holder, {1, 0, 0}, 0.5f).SetTarget(*go);  // keeps driving its own object
    Step(5);
    GameObject::Destroy(go);
    Step(1);  // the object lives until this frame's end
    // Sampled after the frame in which the object dies, because an update during that frame is
    // still allowed. Only later ones count as a failure.
    int updatesBefore = updates;
    Step(60);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(updates, updatesBefore) << "an update ran after its target was destroyed";
    EXPECT_EQ(Tween::Count(), 0u);
    // Naming go as the target neither redirected this move nor ended it when go was destroyed.
    EXPECT_EQ(holder->transform().position(), Vec3(1, 0, 0));
}

TEST_F(TweenTest, DestroyingOnlyTheFadedComponentsObjectChildLeavesOthersAlone) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = MakeTarget();
    child->transform().SetParent(&parent->transform());
    int completions = 0;
    Tween::Fade(*child->GetComponent<engine::SpriteRenderer>(), 0.0f, 0.5f).OnComplete([&] {
        ++completions;
    });
    Tween::Scale(*parent, 2.0f, 0.5f).OnComplete([&] { ++completions; });
    Step(1);
    GameObject::Destroy(child);
    Step(40);
    EXPECT_EQ(completions, 1) << "only the parent's tween should complete";
}

TEST_F(TweenTest, IntegerTweenReportsRoundedValuesEndingExactlyOnTarget) {
    std::vector<int> seen;
    Tween::Int(0, 300, 0.1f, [&](int v) { seen.push_back(v); }).SetEase(Ease::Linear);
    Step(10);
    // 0.1 s is six frames; each step reports once.
    ASSERT_EQ(seen.size(), 6u);
    // 300 over six linear steps is 50 a step, and the last value is the target itself.
    EXPECT_EQ(seen, (std::vector<int>{50, 100, 150, 200, 250, 300}));

    seen.clear();
    Tween::Int(7, 3, 0.5f, [&](int v) { seen.push_back(v); });
    Step(40);
    // Only four whole units are covered in 30 frames, so values repeat: an update runs every step,
    // not just when the rounded number changes. The ten extra frames add none.
    ASSERT_EQ(seen.size(), 30u);
    EXPECT_EQ(seen.back(), 3);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i], seen[i - 1]) << "at step " << i;
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheNextFrame) {
    GameObject* go = GameObject::Create("go");
    int completions = 0;
    Tween::Move(*go, {3, 0, 0}, 0.0f).OnComplete([&] { ++completions; });
    EXPECT_EQ(completions, 0) << "nothing happens until a frame runs";
    Step(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(go->transform().position(), Vec3(3, 0, 0));
}

TEST_F(TweenTest, CompletionMayChainAndKillTweens) {
    GameObject* go = GameObject::Create("go");
    GameObject* other = GameObject::Create("other");
    // Lasts 300 frames, so it is still running when the completion below kills it at frame 30.
    Tween::Move(*other, {9, 0, 0}, 5.0f);
    int chained = 0;
    // The popup's show: up to 1.1 in 0.5 s, then back to 1 in 0.2 s.
    Tween::Scale(*go, 1.1f, 0.5f).OnComplete([&] {
        Tween::Kill(*other);
        Tween::Scale(*go, 1.0f, 0.2f).OnComplete([&] { ++chained; });
        // The completion runs while tweens are being stepped, so adding this many checks that the
        // stepping survives its list changing underneath it.
        for (int i = 0; i < 300; ++i) Tween::Float(0, 1, 1.0f, [](float) {});  // grows the list
    });
    Step(30);
    ExpectNear(go->transform().localScale(), {1.1f, 1.1f, 1.1f}, "first leg");
    EXPECT_EQ(Tween::CountOf(*other), 0u);
    // 0.2 s is 12 frames, counted from the frame after the one whose completion started this leg.
    Step(12);
    EXPECT_EQ(chained, 1);
    ExpectNear(go->transform().localScale(), {1, 1, 1}, "second leg");
}

TEST_F(TweenTest, LaterTweenOfTheSameValueWinsAndStartsWhereTheValueIs) {
    // A button pressed then released within 0.1 s: the release tween starts from the partly
    // shrunk scale and ends at 1.
    GameObject* go = GameObject::Create("button");
    Tween::Scale(*go, 0.85f, 0.3f);
    Step(6);
    // A third of the way in time, out-quad has covered 1 - (2/3)^2 = 5/9, so the scale is about 1
    // - 0.15 * 5/9 = 0.917.
    float pressed = go->transform().localScale().x;
    EXPECT_LT(pressed, 1.0f);
    EXPECT_GT(pressed, 0.85f);
    Tween::Scale(*go, 1.0f, 0.3f);
    Step(1);
    EXPECT_GT(go->transform().localScale().x, pressed);
    // The press tween would have reached 0.85 during these frames. Ending at 1 shows that the
    // later tween's value stands.
    Step(17);
    ExpectNear(go->transform().localScale(), {1, 1, 1}, "release end");
}

TEST_F(TweenTest, UpdateCallbackKillingItsOwnTweenStopsIt) {
    int calls = 0;
    // Declared first so the callback can capture it by reference. It is assigned before any frame
    // runs, so the first update already finds a live handle.
    TweenRef self;
    self = Tween::Int(0, 100, 1.0f, [&](int) {
        ++calls;
        self.Kill();
    });
    Step(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Tween::Count(), 0u);
}

namespace {
// Starts a 0.5 s move in its first update, as game components do.
class MoverOnUpdate : public engine::Component {
public:
    // -1 means not yet, and also guards Update so that only one move is started.
    int startedOn = -1;
    int completedOn = -1;
    void Update() override {
        if (startedOn >= 0) return;
        startedOn = static_cast<int>(engine::Time::frameCount());
        Tween::Move(gameObject(), {1, 0, 0}, 0.5f).OnComplete([this] {
            completedOn = static_cast<int>(engine::Time::frameCount());
        });
    }
};
}  // namespace

TEST_F(TweenTest, TweenMadeDuringAFrameEndsWhenGameTimeHasGoneOnByItsDuration) {
    GameObject* go = GameObject::Create("go");
    auto* mover = go->AddComponent<MoverOnUpdate>();
    Step(40);
    // The frame that starts the move adds nothing to it: 0.5 s is the 30 frames that follow. Had
    // Update never run, both fields would be -1 and the difference 0.
    EXPECT_EQ(mover->completedOn - mover->startedOn, 30);
}

TEST_F(TweenTest, ShutdownDropsTweensWithoutCallbacks) {
    bool called = false;
    Tween::Int(0, 5, 1.0f, [&](int) { called = true; }).OnComplete([&] { called = true; });
    EXPECT_EQ(Tween::Count(), 1u);
    engine::Engine::Shutdown();
    EXPECT_EQ(Tween::Count(), 0u);
    // Longer than the tween's 60 frames, so a survivor would have had time to call back.
    Step(100);
    EXPECT_FALSE(called);
}

TEST(OpacityGroupAlpha, MultipliesEnabledGroupsUpTheTree) {
    // This test does not use the fixture, so it clears the engine itself, before and after.
    engine::Engine::Shutdown();
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid");
    GameObject* leaf = GameObject::Create("leaf");
    mid->transform().SetParent(&root->transform());
    leaf->transform().SetParent(&mid->transform());
    root->AddComponent<engine::OpacityGroup>()->alpha = 0.5f;
    auto* midGroup = mid->AddComponent<engine::OpacityGroup>();
    midGroup->alpha = 0.5f;
    // The leaf has no group of its own and takes 0.5 * 0.5 from its ancestors. Disabling the
    // middle group removes its factor but the walk still reaches the root, giving 0.5.
    EXPECT_FLOAT_EQ(engine::OpacityGroup::EffectiveAlpha(*leaf), 0.25f);
    midGroup->SetEnabled(false);
    EXPECT_FLOAT_EQ(engine::OpacityGroup::EffectiveAlpha(*leaf), 0.5f);
    engine::Engine::Shutdown();
}
