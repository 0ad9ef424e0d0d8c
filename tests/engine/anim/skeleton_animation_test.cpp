/*
 * Plays small hand-made skeletons frame by frame and compares poses, track times and completion
 * counts with values worked out by hand. A test gives a SkeletonAnimation its SkeletonData, starts
 * a clip with SetAnimation, hangs a callback on the returned TrackEntry and then steps the engine;
 * a step is 1/60 s, so 30 steps reach the end of "eat" and 60 the end of "die". The data has to be
 * set before SetAnimation, which looks the clip up by name and shows its first pose at once. The
 * SkeletonKeys tests sample clips directly, with no engine, and the JSON tests check that the text
 * form gives the same kind of data or a reason for refusing it.
 */
#include "engine/anim/skeleton_animation.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/opacity_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "support/engine_fixture.hpp"

using engine::BoneChannel;
using engine::GameObject;
using engine::SkeletonAnimation;
using engine::SkeletonData;
using engine::TrackEntry;
using engine::Vec3;

namespace {

// A hero-like skeleton: "idle" loops over 1 s, "eat" plays once over 0.5 s, "die" once over 1 s.
std::shared_ptr<SkeletonData> HeroData() {
    // AddBone returns the index that Key takes, while a parent is given by name. The head rests
    // 0.5 above the body, which is the value the tests expect wherever its position isn't keyed.
    auto data = std::make_shared<SkeletonData>();
    int body = data->AddBone({"body", "", {0, 0}, 0, {1, 1}, 1});
    int head = data->AddBone({"head", "body", {0, 0.5f}, 0, {1, 1}, 1});
    data->AddAnimation("idle", 1.0f)
        .Key(body, BoneChannel::Y, 0.0f, 0.0f)
        .Key(body, BoneChannel::Y, 0.5f, 0.2f)
        .Key(body, BoneChannel::Y, 1.0f, 0.0f);
    // No duration is passed here or for "die": the length comes from the last key, 0.5 s and 1 s.
    // Changing a last key therefore moves the frame on which the tests expect completion.
    data->AddAnimation("eat")
        .Key(head, BoneChannel::ScaleX, 0.0f, 1.0f)
        .Key(head, BoneChannel::ScaleX, 0.25f, 1.5f)
        .Key(head, BoneChannel::ScaleX, 0.5f, 1.0f);
    data->AddAnimation("die")
        .Key(body, BoneChannel::Rotation, 0.0f, 0.0f)
        .Key(body, BoneChannel::Rotation, 1.0f, 90.0f)
        .Key(head, BoneChannel::Alpha, 0.0f, 1.0f)
        .Key(head, BoneChannel::Alpha, 1.0f, 0.0f);
    return data;
}

// Gives each test a fresh hero playing HeroData. The bones are not created here: the skeleton
// makes them itself, and the tests reach them by name.
class SkeletonAnimationTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        hero = GameObject::Create("hero");
        sa = hero->AddComponent<SkeletonAnimation>();
        sa->skeletonData = HeroData();
    }
    // Dereferences the result unchecked, so it is for bones known to exist; FindBone gives null
    // for a destroyed one.
    GameObject& Bone(const char* name) { return *sa->FindBone(name); }

    GameObject* hero = nullptr;
    SkeletonAnimation* sa = nullptr;
};

}  // namespace

TEST_F(SkeletonAnimationTest, OnceAnimationCompletesOnceAtItsEndAndHoldsItsLastPose) {
    int completions = 0;
    TrackEntry entry = sa->SetAnimation(0, "die", false).OnComplete([&] { ++completions; });
    EXPECT_EQ(entry.animationName(), "die");
    // 59 frames are 59/60 s, just short of the 1 s clip, so the single step after them is the one
    // that must complete it.
    Step(59);
    EXPECT_EQ(completions, 0) << "completed before its length";
    EXPECT_FALSE(entry.IsComplete());
    Step(1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(entry.IsComplete());
    // Two more seconds, enough for two further completions if the clip wrongly started over.
    Step(120);
    EXPECT_EQ(completions, 1) << "a once-animation completed again";
    EXPECT_EQ(sa->CurrentAnimationName(0), "die") << "a finished animation stays current";
    EXPECT_FLOAT_EQ(Bone("body").transform().localRotation(), 90.0f);
}

// OnComplete takes a callback with or without a TrackEntry parameter; this one covers the form
// that receives the entry, still valid enough during the call to tell its name and track.
TEST_F(SkeletonAnimationTest, CompletionGetsItsOwnEntry) {
    std::string seen;
    sa->SetAnimation(0, "eat", false).OnComplete([&](TrackEntry e) {
        seen = e.animationName() + "@" + std::to_string(e.trackIndex());
    });
    Step(30);
    EXPECT_EQ(seen, "eat@0");
}

TEST_F(SkeletonAnimationTest, LoopKeepsGoingAndReportsEachLoopEnd) {
    int loops = 0;
    sa->SetAnimation(0, "idle", true).OnComplete([&] { ++loops; });
    Step(210);  // 3.5 s
    // The ends at 1, 2 and 3 s have passed. The track time wraps at each of them, leaving 3.5 - 3
    // = 0.5 s, which is exactly the key where the body is at its highest, 0.2.
    EXPECT_EQ(loops, 3);
    EXPECT_EQ(sa->CurrentAnimationName(0), "idle");
    EXPECT_TRUE(sa->GetCurrent(0).loop());
    EXPECT_NEAR(sa->GetCurrent(0).trackTime(), 0.5f, 1e-3f);
    EXPECT_NEAR(Bone("body").transform().localPosition().y, 0.2f, 1e-3f);
}

TEST_F(SkeletonAnimationTest, PoseInterpolatesLinearlyFromTheRestPose) {
    sa->SetAnimation(0, "eat", false);
    // No Step has run yet: SetAnimation itself applies the pose at time 0, so a new animation
    // doesn't show a frame of the old pose.
    EXPECT_FLOAT_EQ(Bone("head").transform().localScale().x, 1.0f) << "first pose at once";
    Step(6);  // 0.1 s: 1 + 0.5 * (0.1 / 0.25)
    EXPECT_NEAR(Bone("head").transform().localScale().x, 1.2f, 1e-4f);
    EXPECT_NEAR(Bone("head").transform().localPosition().y, 0.5f, 1e-6f) << "rest position kept";
    EXPECT_EQ(&Bone("head").transform().parent()->gameObject(), &Bone("body"));
}

TEST_F(SkeletonAnimationTest, SwitchingReplacesTheTrackAndDropsTheOldCompletion) {
    // The hero caught while eating: "die" plays and stays, "eat"'s completion never runs.
    bool isDie = false;
    int eatDone = 0;
    // If this callback ran it would either put "idle" on the track or, once isDie is set, still
    // count, so any late call shows up in eatDone or in the current name.
    TrackEntry eat = sa->SetAnimation(0, "eat", false).OnComplete([&] {
        ++eatDone;
        if (!isDie) sa->SetAnimation(0, "idle", true);
    });
    Step(10);
    isDie = true;
    int dieDone = 0;
    sa->SetAnimation(0, "die", false).OnComplete([&] { ++dieDone; });
    // The entry refers to that one start of "eat", not to the track, so replacing the animation
    // makes it invalid even though track 0 is still playing.
    EXPECT_FALSE(eat.IsValid());
    eat.OnComplete([&] { eatDone += 10; });  // a stale entry takes nothing
    // Two seconds pass the ends of both clips. eatDone staying 0 rules out the first callback (+1)
    // as well as the one added to the stale entry (+10).
    Step(120);
    EXPECT_EQ(eatDone, 0);
    EXPECT_EQ(dieDone, 1);
    EXPECT_EQ(sa->CurrentAnimationName(0), "die");
}

// The callback replaces the very entry that is completing, so SetAnimation has to work from inside
// a completion without running that callback again or losing the new animation.
TEST_F(SkeletonAnimationTest, CompletionMaySetTheNextAnimationOnItsTrack) {
    int eats = 0;
    sa->SetAnimation(0, "eat", false).OnComplete([&] {
        ++eats;
        sa->SetAnimation(0, "idle", true);
    });
    Step(30);
    EXPECT_EQ(eats, 1);
    EXPECT_EQ(sa->CurrentAnimationName(0), "idle");
    // "idle" has no key for the head, so nothing in it would set the head's scale; a channel that
    // the new clip leaves out must be at its rest value, here 1.
    Step(60);
    EXPECT_EQ(eats, 1);
    EXPECT_EQ(sa->CurrentAnimationName(0), "idle");
    EXPECT_FLOAT_EQ(Bone("head").transform().localScale().x, 1.0f) << "eat's pose left behind";
}

// "eat" needs 0.5 s of track time, so the frames to completion are 30 divided by the scales that
// apply: 30 / 0.5 = 60 in slow motion and 30 / 2 = 15 at double speed. With unscaledTime the
// game's scale drops out, so a paused game still gives 30.
TEST_F(SkeletonAnimationTest, FollowsGameTimeAndItsOwnTimeScale) {
    struct Case {
        const char* what;
        float gameScale;
        float ownScale;
        bool unscaled;
        int framesToComplete;  // -1: never within 200 frames
    };
    const Case cases[] = {
        {"normal", 1.0f, 1.0f, false, 30},
        {"paused game", 0.0f, 1.0f, false, -1},
        {"slow motion", 0.5f, 1.0f, false, 60},
        {"own double speed", 1.0f, 2.0f, false, 15},
        {"UI variant on real time, game paused", 0.0f, 1.0f, true, 30},
    };
    for (const Case& c : cases) {
        engine::Time::SetTimeScale(c.gameScale);
        sa->timeScale = c.ownScale;
        sa->unscaledTime = c.unscaled;
        // The callback holds references to these two locals of the round. The paused case ends
        // with its clip unfinished, and the next round's SetAnimation replaces that entry before
        // any Step, so a callback is not run after its locals are gone.
        int doneAt = -1;
        int frame = 0;
        sa->SetAnimation(0, "eat", false).OnComplete([&] { doneAt = frame; });
        // The frame number is set before Step, so the callback records the number of the frame
        // that is running, counted from 1.
        for (frame = 1; frame <= 200 && doneAt < 0; ++frame) Step(1);
        EXPECT_EQ(doneAt, c.framesToComplete) << c.what;
    }
}

TEST_F(SkeletonAnimationTest, HigherTrackOverridesTheChannelsItKeys) {
    sa->SetAnimation(0, "idle", true);
    // The clips key different channels of the body: "idle" its height, "die" its rotation. After
    // 30 frames both show at once, 0.2 from track 0 and 45 degrees from track 1.
    sa->SetAnimation(1, "die", false);
    Step(30);
    EXPECT_EQ(sa->CurrentAnimationName(0), "idle");
    EXPECT_EQ(sa->CurrentAnimationName(1), "die");
    EXPECT_NEAR(Bone("body").transform().localPosition().y, 0.2f, 1e-3f) << "track 0 still poses";
    EXPECT_NEAR(Bone("body").transform().localRotation(), 45.0f, 1e-3f) << "track 1 on top";
    sa->ClearTrack(1);
    EXPECT_EQ(sa->CurrentAnimationName(1), "");
    // Clearing the track empties its name at once; the rotation it had keyed is back at the rest
    // value of 0 after the next frame.
    Step(1);
    EXPECT_FLOAT_EQ(Bone("body").transform().localRotation(), 0.0f);
}

TEST_F(SkeletonAnimationTest, UnknownAnimationLeavesTheTrackAsItWas) {
    sa->SetAnimation(0, "idle", true);
    // Captures from here on, so that the name found in the log comes from the failed call below.
    engine::LogCapture log;
    TrackEntry none = sa->SetAnimation(0, "dance", false);
    EXPECT_FALSE(none.IsValid());
    none.OnComplete([] { FAIL() << "an invalid entry ran a callback"; });
    EXPECT_TRUE(log.Contains("dance"));
    EXPECT_EQ(sa->CurrentAnimationName(0), "idle");
    // A negative track index is refused in the same way as an unknown name: the caller gets an
    // invalid entry, which can be used without a check.
    EXPECT_FALSE(sa->SetAnimation(-1, "idle", true).IsValid());
    // A full second, in which a callback wrongly kept by the invalid entry would run and fail the
    // test.
    Step(60);
}

TEST_F(SkeletonAnimationTest, InactiveSkeletonStandsStill) {
    int done = 0;
    sa->SetAnimation(0, "eat", false).OnComplete([&] { ++done; });
    hero->SetActive(false);
    // Twice the length of "eat" passes while the hero is inactive. The track time stands still
    // meanwhile, so the clip needs its whole 30 frames after the hero is active again.
    Step(60);
    EXPECT_EQ(done, 0);
    hero->SetActive(true);
    Step(30);
    EXPECT_EQ(done, 1);
}

// The callback destroys the object whose skeleton is calling it. Over 120 frames the loop would
// end twice, so a count of 1 shows that the skeleton stopped after the first.
TEST_F(SkeletonAnimationTest, DestroyedSkeletonEndsSilently) {
    int done = 0;
    TrackEntry entry = sa->SetAnimation(0, "idle", true).OnComplete([&] {
        ++done;
        GameObject::Destroy(hero);
    });
    Step(120);
    EXPECT_EQ(done, 1);
    // The entry kept by the test outlives the skeleton; it must answer as invalid with an empty
    // name instead of reaching into the destroyed component.
    EXPECT_FALSE(entry.IsValid());
    EXPECT_EQ(entry.animationName(), "");
}

// A keyed bone is posed every frame a track plays, also while a finished animation holds its
// last pose: a bone moved by other code in the meantime is put back.
TEST_F(SkeletonAnimationTest, HeldPoseStillPutsBackAMovedBone) {
    sa->SetAnimation(0, "die", false);
    // One second to the end of "die" and half a second more, so the pose is being held when the
    // bone is moved.
    Step(90);
    GameObject& body = Bone("body");
    body.transform().SetLocalRotation(10.0f);
    // "die" keys the body's rotation but not its scale. The scale is put back too, since posing a
    // keyed bone writes its unkeyed channels from the rest pose.
    body.transform().SetLocalScale({2, 2, 1});
    Step(1);
    EXPECT_FLOAT_EQ(body.transform().localRotation(), 90.0f);
    EXPECT_EQ(body.transform().localScale(), Vec3(1, 1, 1));
}

// A bone destroyed while its skeleton plays is left alone from then on; the others still move.
TEST_F(SkeletonAnimationTest, DestroyedBoneIsLeftAloneAndTheRestPlayOn) {
    sa->SetAnimation(0, "die", false);
    Step(10);
    // Taken before the head is destroyed; the body is the head's parent, so it outlives it.
    GameObject& body = Bone("body");
    GameObject::Destroy(sa->FindBone("head"));
    // 10 + 20 frames make 0.5 s, where the body's rotation is halfway to 90 degrees.
    Step(20);
    EXPECT_NEAR(body.transform().localRotation(), 45.0f, 1e-3f);
    EXPECT_EQ(sa->FindBone("head"), nullptr);
}

// The frame's walk of the skeletons while a completion turns others off and on: one turned off
// stops at once, one turned off and on again still steps, one turned on starts on the next frame.
TEST_F(SkeletonAnimationTest, CompletionsTurningSkeletonsOffAndOnTakeEffectInTheWalk) {
    // The skeletons made here come after the fixture's hero, and the hero's completion must run
    // before their step in the same frame. Making one of them before the hero would change the
    // expected times.
    auto make = [](const char* name) {
        auto* s = GameObject::Create(name)->AddComponent<SkeletonAnimation>();
        s->skeletonData = HeroData();
        s->SetAnimation(0, "idle", true);
        return s;
    };
    SkeletonAnimation* off = make("off");
    SkeletonAnimation* offAndOn = make("offAndOn");
    SkeletonAnimation* on = make("on");
    // Turned off before the first frame, so its track time is still 0 when the completion turns it
    // on.
    on->SetEnabled(false);
    sa->SetAnimation(0, "eat", false).OnComplete([&] {
        off->SetEnabled(false);
        offAndOn->SetEnabled(false);
        offAndOn->SetEnabled(true);
        on->SetEnabled(true);
    });
    Step(30);  // "eat" completes on the 30th frame, before the others' steps
    // Steps taken by the 30th frame: 29 for the one turned off during it, 30 for the one turned
    // off and on, none for the one turned on. One frame later the counts are 29, 31 and 1.
    EXPECT_NEAR(off->GetCurrent(0).trackTime(), 29 * kFrame, 1e-4);
    EXPECT_NEAR(offAndOn->GetCurrent(0).trackTime(), 30 * kFrame, 1e-4);
    EXPECT_NEAR(on->GetCurrent(0).trackTime(), 0.0, 1e-6);
    Step(1);
    EXPECT_NEAR(off->GetCurrent(0).trackTime(), 29 * kFrame, 1e-4);
    EXPECT_NEAR(offAndOn->GetCurrent(0).trackTime(), 31 * kFrame, 1e-4);
    EXPECT_NEAR(on->GetCurrent(0).trackTime(), kFrame, 1e-4);
}

TEST_F(SkeletonAnimationTest, BonesInTheSceneAreUsedAndAlphaReachesTheirRenderers) {
    // The test goes on with objects of its own; the fixture's hero and sa must not be used after
    // the shutdown.
    engine::Engine::Shutdown();
    GameObject* root = GameObject::Create("guard");
    GameObject* body = GameObject::Create("body");
    body->transform().SetParent(&root->transform());
    // Differs on purpose from the body's rest position (0, 0) in HeroData, to show that a bone
    // already in the scene keeps its own place.
    body->transform().SetLocalPosition({1, 2, 0});
    GameObject* head = GameObject::Create("head");
    head->transform().SetParent(&body->transform());
    auto* headSprite = head->AddComponent<engine::SpriteRenderer>();
    // The alpha channel multiplies the renderer's own alpha instead of replacing it: 0.8 * 0.5 =
    // 0.4 halfway through "die".
    headSprite->color.a = 0.8f;
    GameObject* unkeyed = GameObject::Create("cape");
    unkeyed->transform().SetParent(&root->transform());
    auto* cape = unkeyed->AddComponent<engine::OpacityGroup>();

    auto data = HeroData();
    // The data puts this bone at (5, 5) while the scene object is at the origin, where it must
    // still be at the end.
    int capeBone = data->AddBone({"cape", "", {5, 5}, 0, {1, 1}, 1});
    // A single key holds its value on both sides, so the alpha is 0.5 throughout.
    data->AddAnimation("fade").Key(capeBone, BoneChannel::Alpha, 1.0f, 0.5f);
    auto* skeleton = root->AddComponent<SkeletonAnimation>();
    skeleton->skeletonData = data;

    skeleton->SetAnimation(0, "die", false);
    Step(30);
    EXPECT_EQ(skeleton->FindBone("body"), body);
    // The two children are the body and the cape; the head hangs under the body and isn't counted.
    EXPECT_EQ(root->transform().childCount(), 2u) << "no bone made when the scene has it";
    EXPECT_EQ(body->transform().localPosition(), Vec3(1, 2, 0)) << "its own rest pose kept";
    EXPECT_NEAR(headSprite->color.a, 0.4f, 1e-3f) << "half of the rest alpha at half time";
    // "die" has no key for the cape, so its group's alpha is left alone.
    EXPECT_FLOAT_EQ(cape->alpha, 1.0f);

    skeleton->SetAnimation(0, "fade", false);
    Step(60);
    EXPECT_NEAR(cape->alpha, 0.5f, 1e-4f) << "alpha of a bone without a renderer goes to its group";
    EXPECT_EQ(unkeyed->transform().localPosition(), Vec3(0, 0, 0));
}

// A key's curve shapes the way to the next key: linear halfway is half, out-quad is past half,
// out-back overshoots the next key before it settles there.
TEST(SkeletonKeys, EachKeyEasesTheWayToTheNext) {
    struct Case {
        engine::Ease ease;
        float at;
        float low, high;  // where the value must lie, going from 0 to 10 over 1 s
    };
    const Case cases[] = {
        {engine::Ease::Linear, 0.5f, 4.99f, 5.01f},   {engine::Ease::OutQuad, 0.5f, 7.4f, 7.6f},
        {engine::Ease::InQuad, 0.5f, 2.4f, 2.6f},     {engine::Ease::InOutSine, 0.5f, 4.99f, 5.01f},
        {engine::Ease::OutBack, 0.7f, 10.01f, 11.5f}, {engine::Ease::OutBack, 1.0f, 9.99f, 10.01f},
    };
    for (const Case& c : cases) {
        engine::AnimationClip clip;
        // The curve belongs to the key that starts the segment, so it is given on the first one;
        // the last key has no segment after it. Both keys share a bone and a channel and so land
        // in one timeline.
        clip.Key(0, BoneChannel::X, 0.0f, 0.0f, c.ease).Key(0, BoneChannel::X, 1.0f, 10.0f);
        const float v = clip.timelines[0].Sample(c.at);
        EXPECT_GE(v, c.low) << static_cast<int>(c.ease) << " at " << c.at;
        EXPECT_LE(v, c.high) << static_cast<int>(c.ease) << " at " << c.at;
    }
}

// The segment a time falls in, in a short timeline (walked) and a long one (halved): key i at
// i seconds holds the value 10 i, so the linear value is 10 t inside, and the end keys hold
// outside.
TEST(SkeletonKeys, FindsTheSegmentInShortAndLongTimelines) {
    for (int count : {2, 3, 8, 9, 40}) {
        engine::AnimationClip clip;
        for (int i = 0; i < count; ++i) {
            clip.Key(0, BoneChannel::X, static_cast<float>(i), 10.0f * static_cast<float>(i));
        }
        const engine::BoneTimeline& line = clip.timelines[0];
        const float end = static_cast<float>(count - 1);
        // Covers times before, on, between and after the keys. With 40 keys the end is 39: at 38.5
        // the value is 385, and at 42 it stays at 390. With 2 keys the end is 1, so 1.5 already
        // lies outside and gives 10.
        for (float at : {-1.0f, 0.0f, 0.25f, 1.0f, 1.5f, end - 1.0f, end - 0.5f, end, end + 3}) {
            const float expected = 10.0f * std::clamp(at, 0.0f, end);
            EXPECT_NEAR(line.Sample(at), expected, 1e-4f) << count << " keys, at " << at;
        }
    }
}

// On a canvas a bone is a UI element: its picture's alpha follows the alpha channel, and the
// offsets move it from where its layout put it.
TEST_F(SkeletonAnimationTest, UiBonesMoveFromTheirLayoutAndFadeTheirPicture) {
    engine::Engine::Shutdown();
    GameObject* root = GameObject::Create("face");
    root->AddComponent<engine::RectTransform>();
    GameObject* eye = GameObject::Create("eye");
    eye->transform().SetParent(&root->transform(), false);
    auto* rect = eye->AddComponent<engine::RectTransform>();
    rect->SetAnchoredPosition({40.0f, 10.0f});
    auto* picture = eye->AddComponent<engine::Image>();
    // The rest alpha that the channel scales: a keyed 1 would show as 0.5, and the keyed 0.5 at
    // half time as 0.25.
    picture->color.a = 0.5f;
    auto data = std::make_shared<SkeletonData>();
    int bone = data->AddBone({"eye", "", {}, 0, {1, 1}, 1});
    data->AddAnimation("1")
        .Key(bone, BoneChannel::Alpha, 0.0f, 0.0f)
        .Key(bone, BoneChannel::Alpha, 1.0f, 1.0f)
        .Key(bone, BoneChannel::Y, 0.0f, 0.0f, engine::Ease::OutQuad)
        .Key(bone, BoneChannel::Y, 1.0f, 20.0f);
    auto* skeleton = root->AddComponent<SkeletonAnimation>();
    skeleton->skeletonData = data;
    skeleton->unscaledTime = true;
    // With game time stopped, movement can come only from unscaledTime, as on a menu shown over a
    // paused game.
    engine::Time::SetTimeScale(0.0f);
    skeleton->SetAnimation(0, "1", false);
    EXPECT_FLOAT_EQ(picture->color.a, 0.0f) << "the first pose at once";
    Step(30);
    EXPECT_NEAR(picture->color.a, 0.25f, 0.01f) << "half the rest alpha at half time";
    // Out-quad at half time gives 1 - 0.5 * 0.5 = 0.75, so the offset is 0.75 * 20 = 15 on top of
    // the layout's 10. The alpha keys have no curve and stay linear.
    EXPECT_NEAR(rect->anchoredPosition().y, 10.0f + 15.0f, 0.3f) << "eased, from its layout";
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 40.0f);
    // The time scale is global, so it is put back for whatever runs next.
    engine::Time::SetTimeScale(1.0f);
}

// --- JSON form ---

namespace {

// The skeleton of HeroData in text form. A key is [time, value] with an optional curve name as a
// third item. The alpha keys of "die" are out of order on purpose, for the sorting test.
constexpr const char* kHeroJson = R"({
  "bones": [
    {"name": "body"},
    {"name": "head", "parent": "body", "y": 0.5}
  ],
  "animations": {
    "idle": {"duration": 1.0, "bones": {"body": {"y": [[0, 0], [0.5, 0.2], [1, 0]]}}},
    "eat": {"bones": {"head": {"scaleX": [[0, 1], [0.25, 1.5], [0.5, 1]]}}},
    "die": {"bones": {"body": {"rotation": [[0, 0], [1, 90]]},
                      "head": {"alpha": [[1, 0], [0, 1]]}}}
  }
})";

}  // namespace

TEST(SkeletonDataJson, ReadsBonesAnimationsAndSortsKeys) {
    std::string error;
    auto data = SkeletonData::Parse(kHeroJson, &error);
    ASSERT_TRUE(data) << error;
    ASSERT_EQ(data->bones().size(), 2u);
    EXPECT_EQ(data->bones()[1].parent, "body");
    EXPECT_FLOAT_EQ(data->bones()[1].position.y, 0.5f);
    // The JSON gives no scale; a missing one has to read as 1, since 0 would make the bone vanish.
    EXPECT_FLOAT_EQ(data->bones()[1].scale.x, 1.0f);
    const engine::AnimationClip* eat = data->FindAnimation("eat");
    ASSERT_TRUE(eat);
    EXPECT_FLOAT_EQ(eat->duration, 0.5f) << "length from the last key";
    const engine::AnimationClip* die = data->FindAnimation("die");
    ASSERT_TRUE(die);
    for (const auto& line : die->timelines) {
        if (line.channel != BoneChannel::Alpha) continue;
        // Sorted, the keys run from 1 at 0 s to 0 at 1 s, which gives 0.75 at a quarter of the
        // way.
        EXPECT_FLOAT_EQ(line.Sample(0.25f), 0.75f) << "keys given out of order";
    }
    EXPECT_EQ(data->FindAnimation("run"), nullptr);
}

// Parse returns null and fills in the error. Only a fragment of the message is compared, so its
// wording may change around that fragment. A parent must be listed earlier than its child, and one
// that isn't listed at all gives the same message.
TEST(SkeletonDataJson, RejectsMalformedDocumentsWithAReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    const Case cases[] = {
        {"[1, 2]", "not a JSON object"},
        {"{\"bones\": [{\"x\": 1}]}", "no name"},
        {"{\"bones\": [{\"name\": \"a\", \"parent\": \"b\"}]}", "before its parent"},
        {"{\"bones\": [{\"name\": \"a\"}, {\"name\": \"a\"}]}", "twice"},
        {"{\"bones\": [{\"name\": \"a\", \"x\": \"far\"}]}", "not a number"},
        {"{\"animations\": {\"run\": {\"bones\": {\"leg\": {\"x\": [[0, 1]]}}}}}", "unknown bone"},
        {"{\"bones\": [{\"name\": \"a\"}], \"animations\": {\"run\": {\"bones\": "
         "{\"a\": {\"spin\": [[0, 1]]}}}}}",
         "unknown channel"},
        {"{\"bones\": [{\"name\": \"a\"}], \"animations\": {\"run\": {\"bones\": "
         "{\"a\": {\"x\": [[-1, 1]]}}}}}",
         "time >= 0"},
        {"{\"bones\": [{\"name\": \"a\"}], \"animations\": {\"run\": {\"bones\": "
         "{\"a\": {\"x\": [0, 1]}}}}}",
         "time >= 0"},
        {"{\"animations\": {\"run\": {\"duration\": -2}}}", "negative duration"},
        {"{\"bones\": [{\"name\": \"a\"}], \"animations\": {\"run\": {\"bones\": "
         "{\"a\": {\"x\": [[0, 1, \"wobbly\"], [1, 2]]}}}}}",
         "unknown curve"},
        {"{\"bones\": [{\"name\": \"a\"}], \"animations\": {\"run\": {\"bones\": "
         "{\"a\": {\"x\": [[0, 1, 2, 3]]}}}}}",
         "curve?"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(SkeletonData::Parse(c.json, &error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " gave: " << error;
    }
}

TEST(SkeletonDataJson, LoadsAResourceOnceAndPlaysIt) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() /
               ("nightshift_skeleton_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "Skeletons");
    // The temporary stream closes at the end of the statement, so the file is complete before Load
    // reads it.
    std::ofstream(dir / "Skeletons" / "TestHero.json") << kHeroJson;
    auto previousRoots = engine::Resources::roots();
    engine::Resources::SetRoots({dir});

    auto first = SkeletonData::Load("Skeletons/TestHero");
    auto second = SkeletonData::Load("Skeletons/TestHero");
    // Roots and directory are put back before the first ASSERT, which would leave the function at
    // once on failure and skip the cleanup.
    engine::Resources::SetRoots(previousRoots);
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second) << "parsed once, shared";
    {
        engine::LogCapture log;
        EXPECT_FALSE(SkeletonData::Load("Skeletons/Missing"));
        EXPECT_TRUE(log.Contains("Skeletons/Missing"));
    }

    // There is no fixture here, so the test shuts the engine down before and after itself to keep
    // its objects apart from other tests.
    engine::Engine::Shutdown();
    GameObject* go = GameObject::Create("hero");
    auto* sa = go->AddComponent<SkeletonAnimation>();
    sa->skeletonData = first;
    int done = 0;
    sa->SetAnimation(0, "eat", false).OnComplete([&] { ++done; });
    for (int i = 0; i < 30; ++i) engine::Engine::Step(1.0 / 60.0);
    EXPECT_EQ(done, 1);
    engine::Engine::Shutdown();
}
