// The tutorial scene played headless: its steps, the holds and releases of play, the end of
// the tutorial, the completion popup and the first-run rule.
#include <gtest/gtest.h>

#include "game/tutorial/complete_popup.hpp"
#include "support/screen_input.hpp"
#include "ui/popups/result_popups.hpp"
#include "game/tutorial/tutorial_content.hpp"
#include "game/tutorial/tutorial_controller.hpp"
#include "game/tutorial/tutorial_lift.hpp"
#include "support/level_fixture.hpp"

namespace {

using engine::Key;

class TutorialTest : public LevelTest {
protected:
    void StartTutorial() {
        ASSERT_EQ(FirstScene(), Const::Tutorials) << "a fresh run starts in the tutorial";
        engine::SceneManager::LoadScene(FirstScene());
        engine::SceneManager::ApplyPendingLoad();
        ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Playing; }, 5.0));
        ASSERT_NE(tutorial(), nullptr);
    }

    static TutorialController* tutorial() { return TutorialController::_this.Get(); }
    static engine::GameObject* control(int i) { return tutorial()->control[size_t(i)].Get(); }
    static engine::Vec2 HandAt() {
        return TutorialLift::AnchoredPositionOf(*tutorial()->gobHand.Get());
    }
    static engine::Vec2 StepHand(int i) { return TutorialContent::kSteps[size_t(i)].handPos; }

    // Holds `key` until `done` (checked each frame) or `maxFrames`, as a finger on a direction
    // button would; with `letGo` it is then lifted.
    static void Walk(Key key, const std::function<bool()>& done, bool letGo = true,
                     int maxFrames = 400) {
        Press(key);
        for (int i = 0; i < maxFrames && !done(); ++i) Step();
        if (!letGo) return;
        Release(key);
        Step();
    }
    static void LetGo(Key key) {
        Release(key);
        Step();
    }
    static void ExpectHandAt(engine::Vec2 expected) {
        EXPECT_NEAR(HandAt().x, expected.x, 0.01f);
        EXPECT_NEAR(HandAt().y, expected.y, 0.01f);
    }
    static bool Held() { return Status() == GameStatus::Stop; }
    static int CoinsTaken() { return hero()->coinTakeCurrentLevel / 100; }

    // Walks to the next coin of the tutorial's warehouse, in the order the hall lays them out,
    // and keeps the finger on the last key pressed (returned), as the step's hold finds it.
    Key TakeCoin(int n) {
        Key last = Key::Up;
        switch (n) {
            case 1:  // straight up from the start
                Walk(Key::Up, [] { return CoinsTaken() >= 1; }, false);
                break;
            case 2:  // up-left
                Walk(Key::Left, [] { return HeroPos().x <= -2.75f; });
                Walk(Key::Up, [] { return CoinsTaken() >= 2; }, false);
                break;
            case 3:  // across the hall
                Walk(Key::Up, [] { return HeroPos().y >= 1.25f; });
                Walk(Key::Right, [] { return CoinsTaken() >= 3; }, false);
                last = Key::Right;
                break;
            case 4:  // in front of the door
                Walk(Key::Left, [] { return HeroPos().x <= -0.25f; });
                Walk(Key::Up, [] { return CoinsTaken() >= 4; }, false);
                break;
        }
        EXPECT_EQ(CoinsTaken(), n) << "coin " << n << " was not reached";
        return last;
    }
};

TEST_F(TutorialTest, FirstRunStartsInTheTutorialUntilItIsCompleted) {
    EXPECT_EQ(FirstScene(), Const::Tutorials);
    GameLaunch::startLevel = 2;  // a level asked for on the command line goes there at once
    EXPECT_EQ(FirstScene(), Const::HomeScene);
    GameLaunch::startLevel.reset();
    engine::PlayerPrefs::SetInt(Const::Tutorials, 1);
    EXPECT_EQ(FirstScene(), Const::HomeScene);
    engine::PlayerPrefs::SetInt(Const::Tutorials, 0);
    EXPECT_EQ(FirstScene(), Const::Tutorials) << "only 1 marks the tutorial as done";
}

TEST_F(TutorialTest, SceneStartLiftsTheFirstControlAndDoesNotHoldPlay) {
    StartTutorial();
    EXPECT_EQ(tutorial()->handPosIndex, 0);
    EXPECT_EQ(Status(), GameStatus::Playing);
    Step(2);
    EXPECT_TRUE(TutorialLift::IsLifted(*control(0)));
    EXPECT_EQ(TutorialLift::SortingOrderOf(*control(0)), 4);
    ExpectHandAt(StepHand(0));
    EXPECT_EQ(Trace::Find("tutorial_step").size(), 1u);
    EXPECT_TRUE(Trace::Find("tutorial_hold").empty());
    // The tutorial plays its own warehouse, not a numbered level, and reports no play.
    EXPECT_EQ(gm()->mapConfig.spriteMap, "Tutorial/Map");
    EXPECT_TRUE(Trace::Find("analytics").empty() ||
                Trace::Find("analytics").front().value("name", "") != "level_play");
}

TEST_F(TutorialTest, ACoinHoldsPlayUntilADirectionIsLetGo) {
    StartTutorial();
    const Key held = TakeCoin(1);
    // Step 1 lifts nothing: the hold comes within the coin's pickup.
    EXPECT_EQ(tutorial()->handPosIndex, 1);
    EXPECT_EQ(Status(), GameStatus::Stop);
    EXPECT_EQ(hero()->speedVertical.y, 0.0f) << "the hero stops";
    EXPECT_FALSE(TutorialLift::IsLifted(*control(0))) << "step 0's control is put back";

    // While held, the finger still on the button does not move the hero, nor does a new press;
    // a release lets play go on.
    const engine::Vec2 before = HeroPos();
    Step(20);
    EXPECT_EQ(HeroPos().y, before.y);
    LetGo(held);
    EXPECT_EQ(Status(), GameStatus::Playing);
    tutorial()->NextStep();  // held again (a control wired to the controller)
    EXPECT_EQ(Status(), GameStatus::Stop);
    Press(Key::Left);
    Step(20);
    EXPECT_EQ(HeroPos().x, before.x);
    EXPECT_EQ(Status(), GameStatus::Stop);
    Release(Key::Left);
    Step();
    EXPECT_EQ(Status(), GameStatus::Playing);
    auto releases = Trace::Find("tutorial_release");
    ASSERT_EQ(releases.size(), 2u);
    EXPECT_EQ(releases[0]["by"], "ExitVertical");
    EXPECT_EQ(releases[1]["by"], "ExitHorizontal");
    EXPECT_EQ(releases[1]["from"], "Stop");
}

TEST_F(TutorialTest, EachCoinStepMovesTheHandAfterItsPause) {
    StartTutorial();
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("after coin " + std::to_string(n));
        const Key held = TakeCoin(n);
        EXPECT_EQ(tutorial()->handPosIndex, n);
        EXPECT_EQ(Status(), GameStatus::Stop);
        // The hand moves 0.2 s after the hold.
        if (n != 1) {
            EXPECT_GT(std::abs(HandAt().y - StepHand(n).y), 1.0f);
        }
        StepSeconds(0.2);
        ExpectHandAt(StepHand(n));
        LetGo(held);
    }
    auto holds = Trace::Find("tutorial_hold");
    ASSERT_EQ(holds.size(), 3u);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(holds[size_t(n)]["step"], n + 1);
}

TEST_F(TutorialTest, AStepThatLiftsAControlHoldsPlayAFrameLater) {
    StartTutorial();
    for (int n = 1; n <= 3; ++n) LetGo(TakeCoin(n));
    // Coin 4 starts step 4, which lifts the hammer button: the hold waits for its canvas.
    Walk(Key::Left, [] { return HeroPos().x <= -0.25f; });
    Press(Key::Up);
    while (CoinsTaken() < 4) Step();
    EXPECT_EQ(tutorial()->handPosIndex, 4);
    EXPECT_EQ(Status(), GameStatus::Playing) << "not within the frame of the pickup";
    Step();
    EXPECT_EQ(Status(), GameStatus::Stop);
    EXPECT_TRUE(TutorialLift::IsLifted(*control(4)));
    EXPECT_EQ(TutorialLift::SortingOrderOf(*control(4)), 4);
    Release(Key::Up);
    Step();
    EXPECT_EQ(Status(), GameStatus::Playing);
    // Every coin taken: the key shows behind the fan.
    StepSeconds(0.4);
    ASSERT_NE(KeyObject(), nullptr);
}

TEST_F(TutorialTest, StepFiveAimsNothingUntilAReleaseResumesPlay) {
    StartTutorial();
    for (int i = 0; i < 5; ++i) tutorial()->NextStep();  // controls wired to NextStep()
    StepSeconds(0.3);
    EXPECT_EQ(tutorial()->handPosIndex, 5);
    EXPECT_EQ(Status(), GameStatus::StopBySkill);
    EXPECT_EQ(gm()->skillCurrent, Skill::none);
    Press(Key::Down);
    Step();
    Release(Key::Down);
    Step();
    EXPECT_EQ(Status(), GameStatus::Playing);
}

TEST_F(TutorialTest, TheLastStepRemovesTheControllerTheHandAndTheLastCanvas) {
    StartTutorial();
    for (int i = 0; i < 6; ++i) tutorial()->NextStep();
    StepSeconds(0.3);
    ASSERT_EQ(tutorial()->handPosIndex, 6);
    EXPECT_EQ(Status(), GameStatus::Playing) << "step 6 releases play";
    engine::Handle<engine::GameObject> last = control(6);
    engine::Handle<engine::GameObject> hand = tutorial()->gobHand;
    ASSERT_TRUE(TutorialLift::IsLifted(*last.Get()));
    tutorial()->NextStep();
    Step();
    EXPECT_EQ(tutorial(), nullptr);
    EXPECT_FALSE(hand);
    ASSERT_TRUE(last) << "the control itself stays";
    EXPECT_FALSE(TutorialLift::IsLifted(*last.Get()));
    EXPECT_EQ(Status(), GameStatus::Playing) << "the end changes nothing of play";
    TutorialController::NextStepIfRunning();  // a late caller finds no controller
    ASSERT_EQ(Trace::Find("tutorial_end").size(), 1u);
}

TEST_F(TutorialTest, TheKeyOpensTheCompletionPopupWhichMarksTheTutorialDone) {
    StartTutorial();
    for (int i = 0; i < 6; ++i) tutorial()->NextStep();
    StepSeconds(0.3);
    const int coinsBefore = player().coin();
    const size_t savesBefore = Trace::Find("save").size();
    gm()->EndLevel(GameStatus::Win);
    EXPECT_EQ(tutorial(), nullptr) << "the win ends the tutorial";
    EXPECT_EQ(PopupsOpened(), std::vector<std::string>{"complete"});
    EXPECT_TRUE(player().playerMap.empty()) << "the tutorial wins no level";
    EXPECT_EQ(Trace::Find("save").size(), savesBefore) << "nothing is saved";
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(Const::Tutorials)) << "not before the button";

    ASSERT_TRUE(VelPlugins::CompletePopup::Exists());
    player().MapPlay = PlayerMap(5, 0);
    StepSeconds(0.6);
    ASSERT_TRUE(screen_input::TapIn<VelPlugins::CompletePopup>("NextLevel"));
    Step();
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), Const::GamePlayScene);
    EXPECT_EQ(player().MapPlay.level, 0);
    EXPECT_EQ(player().coin(), coinsBefore);
    // Written to disk at once: a new store opened on the folder reads it.
    engine::PlayerPrefs::Close();
    ASSERT_TRUE(engine::PlayerPrefs::Open(folder / "data"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Const::Tutorials), 1);
    EXPECT_EQ(FirstScene(), Const::HomeScene) << "the next start goes home";
}

TEST_F(TutorialTest, CaughtInTheTutorialStartsItOver) {
    StartTutorial();
    gm()->EndLevel(GameStatus::Lose);
    Step();
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), Const::Tutorials);
    EXPECT_TRUE(PopupsOpened().empty()) << "no lose or save-me popup";
    ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Playing; }, 5.0));
    EXPECT_EQ(tutorial()->handPosIndex, 0);
}

TEST_F(TutorialTest, AReleaseDoesNotRestartPlayThatHasEnded) {
    StartTutorial();
    gm()->EndLevel(GameStatus::Win);
    Press(Key::Right);
    Step();
    Release(Key::Right);
    Step();
    EXPECT_EQ(Status(), GameStatus::Win);
}

}  // namespace
