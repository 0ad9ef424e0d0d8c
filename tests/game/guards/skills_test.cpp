// Starting, paying for and aiming the skills in the real level scene: the aiming line and
// reach, the order of targets, the video path, the tutorial's free hammer, the keyboard.
#include <gtest/gtest.h>

#include "engine/core/scene.hpp"
#include "game/guards/guards_fixture.hpp"
#include "game/play/skill_controls.hpp"
#include "scenes/scenes.hpp"

namespace {

// Plays small levels in the real scene and drives the hammer and the burn from start to strike,
// checking who gets struck, what is paid and what is cleaned up. A start that can be paid hands
// skill objects to the targets, moves the game to StopBySkill and sets skillCurrent; a hammer
// strike sets it back to none. With no stock left the start goes through the ad service first, so
// the video tests put in a service they control before they call Play. Pointer and key input is
// followed by a Step before its effect is read.
class SkillAiming : public GuardTest {};

// Aiming takes the pointer held at p; a fan stands at (0, 0.5) relative to the map (the map
// is at the world's origin), so a touch dy below it is at world y 0.5 - dy.
TEST_F(SkillAiming, StrikesOnlyAboveTheLineAndWithinReach) {
    struct Case {
        const char* name;
        Vector2 fan;
        engine::Vec2 touch;
        bool struck;
    };
    // In the first two cases the touch is on the fan itself, so the distance is zero and only the
    // line at y = -1.1 decides: a touch exactly on it fails, one 0.01 higher strikes. The others
    // stay well above the line and test the reach, which compares squared distance with 2: 1.42
    // away gives 2.0164 and misses, while 0.99 on both axes gives 1.9602 and strikes.
    const Case cases[] = {
        {"on the line, on top of the fan", {0.0f, -1.1f}, {0.0f, -1.1f}, false},
        {"just above the line", {0.0f, -1.09f}, {0.0f, -1.09f}, true},
        {"1.4 away (1.96 < 2)", {0.0f, 2.0f}, {1.4f, 2.0f}, true},
        {"1.42 away (above 2)", {0.0f, 2.0f}, {1.42f, 2.0f}, false},
        {"1.4 away on a diagonal", {0.0f, 2.0f}, {0.99f, 2.99f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play({Fan("fan", c.fan)});
        // Stock in hand makes the start go straight to aiming, without the video path.
        SetStock(player().hammerBooster, 3);
        gm()->UsedSkillHammer();
        ASSERT_EQ(Status(), GameStatus::StopBySkill);
        PointerDown(c.touch);
        Step();
        EXPECT_EQ(Named("fan")->status() == EnemyStatus::Die, c.struck);
        // A strike ends the aiming, while a miss leaves the hammer selected so the player can try
        // again. One flag therefore answers both checks.
        EXPECT_EQ(gm()->skillCurrent == Skill::none, c.struck);
        PointerUp(c.touch);
        Step();
        // Each case gets a fresh engine, so no fan, stock or aiming state carries over. The scenes
        // are registered again because the next round's Play needs them.
        engine::Engine::Shutdown();
        RegisterScenes();
    }
}

TEST_F(SkillAiming, TheFirstTargetInLevelOrderIsStruckAndHoldingNothingStrikesNothing) {
    Play({Fan("later", {1.0f, 2.0f}), Fan("earlier", {-1.0f, 2.0f}), Fan("far", {3.5f, 5.0f})});
    // Level order is the record order: "later" comes first in the file.
    gm()->UsedSkillHammer();
    // A touch that moves without being held, and a press below the line, strike nothing.
    engine::Input::QueuePointer(engine::InputEvent::Type::PointerMove, ScreenOf({0.0f, 2.0f}));
    Step(3);
    // This press is held but lies under the line at -1.1, so the hammer must still be selected
    // after three frames.
    PointerDown({0.0f, -2.0f});
    Step(3);
    EXPECT_EQ(gm()->skillCurrent, Skill::hammer);
    // Dragging the held finger up to between the two: both within reach, the first one taken.
    PointerMove({0.0f, 2.0f});
    // From (0, 2) both near fans are 1 away, so distance cannot choose between them and the order
    // in the level does. The far one is at squared distance 3.5 * 3.5 + 3 * 3 = 21.25, out of
    // reach.
    Step();
    EXPECT_EQ(Named("later")->status(), EnemyStatus::Die);
    EXPECT_EQ(Named("earlier")->status(), EnemyStatus::Normal);
    EXPECT_EQ(Named("earlier")->hammerObject(), nullptr) << "its hammer is back in the pool";
    EXPECT_EQ(Named("far")->status(), EnemyStatus::Normal);
    const auto strike = Trace::Find("skill_strike");
    // Exactly one strike is recorded although two fans were within reach of the same touch.
    ASSERT_EQ(strike.size(), 1u);
    EXPECT_EQ(strike[0]["target"], "later");
}

TEST_F(SkillAiming, AStartOutsidePlayingOrWhileAimingDoesNothing) {
    // The guard gives the burn a target, so its refusal below comes from the aiming already under
    // way and not from an empty floor.
    Play({Fan("fan", {0.0f, 2.0f}), Guard("guard", {2.0f, 2.0f})});
    gm()->SetGameStatus(GameStatus::Stop);
    gm()->UsedSkillHammer();
    EXPECT_EQ(Status(), GameStatus::Stop);
    gm()->SetGameStatus(GameStatus::Playing);
    gm()->UsedSkillHammer();
    ASSERT_EQ(Status(), GameStatus::StopBySkill);
    gm()->UsedSkillBurn();
    EXPECT_EQ(gm()->skillCurrent, Skill::hammer);
    // No stock is set here, so these are the uses a new player starts with: the refused burn keeps
    // its 3. The hammer is down to 2 before anything is struck, because the use is charged when
    // aiming starts.
    EXPECT_EQ(player().burnBooster.freeTime(), 3);
    EXPECT_EQ(player().hammerBooster.freeTime(), 2);
}

class SkillVideo : public GuardTest {
protected:
    // The fake goes in after the base set-up and before any Play, so the whole level runs against
    // it.
    void SetUp() override {
        GuardTest::SetUp();
        service = std::make_shared<FakeAdService>();
        AdsManager::UseService(service);
    }
    // The test keeps its own handle on the service to end the video when it likes and to read the
    // calls made.
    std::shared_ptr<FakeAdService> service;
};

TEST_F(SkillVideo, AWatchedVideoAddsAUseAndStartsAiming) {
    Play({Fan("fan", {0.0f, 2.0f})});
    SetStock(player().hammerBooster, 0);
    gm()->UsedSkillHammer();
    // The targets are offered before the video plays; play goes on meanwhile.
    EXPECT_EQ(service->calls.back().what, "show_rewarded");
    EXPECT_NE(Named("fan")->hammerObject(), nullptr);
    EXPECT_EQ(Status(), GameStatus::Playing);
    // The reward is handled inside this call: the checks below run without a Step in between.
    service->FinishVideo();
    EXPECT_EQ(player().hammerBooster.freeTime(), 1) << "the video buys one use, kept in stock";
    EXPECT_EQ(player().hammerBooster.countDown, BoosterSave::kRefillSeconds);
    EXPECT_EQ(Status(), GameStatus::StopBySkill);
    EXPECT_EQ(gm()->skillCurrent, Skill::hammer);
    EXPECT_EQ(Trace::Find("skill_start").back()["paid"], "video");
}

TEST_F(SkillVideo, AVideoEndedWithoutItsRewardWithdrawsTheOffer) {
    Play({Guard("a", {-1.0f, 2.0f}), Guard("b", {1.0f, 2.0f})});
    SetStock(player().burnBooster, 0);
    gm()->UsedSkillBurn();
    engine::GameObject* offered = Named("a")->burnObject();
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(ObjectsNamed("HoleCroating").size(), 3u);
    service->CloseVideoEarly();
    Step();
    EXPECT_EQ(Status(), GameStatus::Playing);
    EXPECT_EQ(player().burnBooster.freeTime(), 0);
    EXPECT_FALSE(offered->activeSelf()) << "the burn objects are back in the pool";
    // One burn object for each of the two guards, both returned.
    EXPECT_EQ(Pooling::Instance()->CountOf(PoolingType::Burn), 2u);
    EXPECT_TRUE(ObjectsNamed("HoleCroating").empty()) << "the markers are gone";
    // A later start offers afresh from the pool.
    gm()->UsedSkillBurn();
    service->FinishVideo();
    EXPECT_EQ(Status(), GameStatus::StopBySkill);
    // Three again, as in the first offer: markers left over from the withdrawn one would raise the
    // count.
    EXPECT_EQ(ObjectsNamed("HoleCroating").size(), 3u);
}

TEST_F(SkillVideo, NoVideoReadyShowsTheWarningAndOffersNothing) {
    Play({Fan("fan", {0.0f, 2.0f})});
    // Readiness is asked when the skill is started, so changing it after Play is early enough. The
    // answer comes before any target is offered, which is why the fan gets no hammer at all.
    service->rewardedReady = false;
    SetStock(player().hammerBooster, 0);
    gm()->UsedSkillHammer();
    EXPECT_EQ(WarningText(), "Not Video, Try again!");
    EXPECT_EQ(Named("fan")->hammerObject(), nullptr);
    EXPECT_EQ(Status(), GameStatus::Playing);
    const auto shown = Trace::Find("popup");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back()["popup"], "warning");
}

// A service whose rewarded video is ready when asked the first time, and gone when shown.
class VanishingVideo final : public IAdService {
public:
    // Takes every call except the readiness of the rewarded video.
    FakeAdService inner;
    // Counts how often readiness was asked; the answer depends on it.
    int readyAnswers = 0;

    void SetListener(IAdServiceListener* l) override { inner.SetListener(l); }
    void SetSdkKey(std::string_view key) override { inner.SetSdkKey(key); }
    void InitializeSdk() override { inner.InitializeSdk(); }
    void LoadInterstitial(const std::string& unit) override { inner.LoadInterstitial(unit); }
    bool IsInterstitialReady(const std::string& unit) const override {
        return inner.IsInterstitialReady(unit);
    }
    void ShowInterstitial(const std::string& unit) override { inner.ShowInterstitial(unit); }
    void LoadRewarded(const std::string& unit) override { inner.LoadRewarded(unit); }
    bool IsRewardedReady(const std::string&) const override {
        // The old value is compared before it goes up: the first question sees 0 and gets true,
        // the next sees 1 and gets false. The cast is needed because the interface makes this
        // method const while the count has to change.
        return const_cast<VanishingVideo*>(this)->readyAnswers++ == 0;
    }
    void ShowRewarded(const std::string& unit) override { inner.ShowRewarded(unit); }
    void CreateBannerTopCenter(const std::string& unit) override {
        inner.CreateBannerTopCenter(unit);
    }
    void ShowBanner(const std::string& unit) override { inner.ShowBanner(unit); }
    void HideBanner(const std::string& unit) override { inner.HideBanner(unit); }
};

TEST_F(GuardTest, AVideoThatCannotStartLeavesNoOfferBehind) {
    auto service = std::make_shared<VanishingVideo>();
    AdsManager::UseService(service);
    Play({Fan("fan", {0.0f, 2.0f})});
    SetStock(player().hammerBooster, 0);
    // Questions asked while the level was loading must not use up the one true answer, so the
    // count restarts right before the skill does.
    service->readyAnswers = 0;
    gm()->UsedSkillHammer();
    EXPECT_EQ(Status(), GameStatus::Playing);
    EXPECT_EQ(Named("fan")->hammerObject(), nullptr) << "the hammer is back in the pool";
    // The markers are looked for after a frame has passed, whereas the hammer is already back when
    // the start returns.
    Step();
    EXPECT_TRUE(ObjectsNamed("HoleCroating").empty());
    EXPECT_EQ(player().hammerBooster.freeTime(), 0);
}

class SkillScenes : public GuardTest {};

// The tutorial hands out its hammer for free, not its burn. (The level scene's set-up stands in
// for the tutorial's under the tutorial's name.)
TEST_F(SkillScenes, TheTutorialChargesTheBurnButNotTheHammer) {
    struct Case {
        const char* scene;
        int hammerAfter;
        int burnAfter;
    };
    // Both stocks start at 2, so a 1 means charged and a 2 means free.
    const Case cases[] = {{"GamePlay", 1, 1}, {"Tutorials", 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Play({Fan("fan", {0.0f, 2.0f}), Guard("guard", {2.0f, 3.0f})});
        engine::SceneManager::Register("Tutorials", BuildLevelScene);
        engine::SceneManager::LoadScene(c.scene);
        // LoadScene only asks for the scene; this carries the load out now instead of waiting for
        // a frame.
        engine::SceneManager::ApplyPendingLoad();
        ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Playing; }, 5.0));
        // Stock is set once the second scene is Playing, since a start outside Playing does
        // nothing.
        SetStock(player().hammerBooster, 2);
        SetStock(player().burnBooster, 2);
        gm()->UsedSkillHammer();
        // Ends the aiming without a strike, because the burn would be ignored while the hammer is
        // still being aimed.
        gm()->EndSkillHammer();
        gm()->UsedSkillBurn();
        EXPECT_EQ(player().hammerBooster.freeTime(), c.hammerAfter);
        EXPECT_EQ(player().burnBooster.freeTime(), c.burnAfter);
        engine::Engine::Shutdown();
        RegisterScenes();
    }
}

class SkillKeys : public GuardTest {
protected:
    static SkillControls* Keys() {
        return engine::GameObject::Find("GamePlayManager")->GetComponent<SkillControls>();
    }
};

TEST_F(SkillKeys, TabMovesTheHighlightOverLiveTargetsAndSpaceOrEnterStrikes) {
    Play({Guard("a", {-2.0f, 2.0f}), Guard("b", {0.0f, 2.0f}), Guard("c", {2.0f, 2.0f})});
    // Killed before aiming starts, so the highlight has a dead target between two live ones to
    // skip.
    Named("b")->SetEnemyStatus(EnemyStatus::Die);
    Press(engine::Key::B);
    Step();
    ASSERT_EQ(Status(), GameStatus::StopBySkill);
    EXPECT_EQ(Keys()->highlighted(), Named("a")) << "the first live target, when aiming starts";
    engine::GameObject* mark = engine::GameObject::Find("AimHighlight");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->activeSelf());
    Press(engine::Key::Tab);
    Step();
    EXPECT_EQ(Keys()->highlighted(), Named("c")) << "the burnt one is passed over";
    EXPECT_EQ(mark->transform().position().x, 2.0f);
    Press(engine::Key::Tab);
    Step();
    EXPECT_EQ(Keys()->highlighted(), Named("a")) << "round to the first";
    Press(engine::Key::Tab);
    Step();
    Press(engine::Key::Enter);
    Step();
    EXPECT_EQ(Named("c")->status(), EnemyStatus::Die);
    EXPECT_EQ(Named("a")->status(), EnemyStatus::Normal);
    EXPECT_EQ(Named("a")->burnObject(), nullptr);
    EXPECT_FALSE(mark->activeSelf());
    // Space strikes too, once the burn is over.
    ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Playing; }, 3.0));
    Press(engine::Key::B);
    Step();
    // The guard \"a\" is the only one left alive, so the highlight is on it without a Tab.
    Press(engine::Key::Space);
    Step();
    EXPECT_EQ(Named("a")->status(), EnemyStatus::Die);
}

TEST_F(SkillKeys, HStartsTheHammerAndBTheBurn) {
    Play({Fan("fan", {0.0f, 2.0f}), Guard("guard", {2.0f, 3.0f})});
    Press(engine::Key::H);
    Step();
    EXPECT_EQ(gm()->skillCurrent, Skill::hammer);
    EXPECT_EQ(Trace::Find("skill_start").back()["skill"], "hammer");
    Press(engine::Key::Space);
    Step();
    // The hammer has to run its course first: B does nothing until the game is Playing again.
    ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Playing; }, 3.0));
    Press(engine::Key::B);
    Step();
    EXPECT_EQ(gm()->skillCurrent, Skill::burn);
}

TEST_F(SkillKeys, TheHighlightPassesOverANinjaAwayFromTheFloor) {
    // Hiding for 30 s keeps the ninja away for the rest of the test once it has left. Before that
    // it stands, walks its half unit and hides, which fits in the 5 s allowed below.
    Play(
        {Ninja("ninja", {{-1.0f, 2.0f}, {-0.5f, 2.0f}}, 1.0f, "30"), Guard("guard", {2.0f, 3.0f})});
    auto* ninja = Named<SecurityNinjaRed>("ninja");
    ASSERT_TRUE(StepUntil([&] { return Local(ninja).x == SecurityNinjaRed::kHiddenPlace.x; }, 5.0));
    Press(engine::Key::B);
    Step();
    ASSERT_EQ(Status(), GameStatus::StopBySkill);
    EXPECT_NE(ninja->burnObject(), nullptr) << "the ninja away is still offered";
    EXPECT_EQ(Keys()->highlighted(), Named("guard"));
    Press(engine::Key::Tab);
    Step();
    EXPECT_EQ(Keys()->highlighted(), Named("guard")) << "the one target the player can see";
}

}  // namespace
