// The tutorial scene played headless: its steps, the holds and releases of play, the end of
// the tutorial, the completion popup and the first-run rule.
#include <gtest/gtest.h>

#include "engine/ui/text.hpp"
#include "game/tutorial/tutorial_completion.hpp"
#include "support/screen_input.hpp"
#include "ui/popups/result_popups.hpp"
#include "game/tutorial/tutorial_content.hpp"
#include "game/tutorial/tutorial_controller.hpp"
#include "game/tutorial/tutorial_lift.hpp"
#include "support/level_fixture.hpp"

namespace {

using engine::Key;
namespace fs = std::filesystem;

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

    // The tutorial's coins in the order the hall lays them out: straight up from the start,
    // then up-left, across the hall, and in front of the fan's door.
    static Vector2 CoinPos(int n) {
        std::vector<Vector2> coins;
        for (const auto& c : gm()->mapConfig.spawnCoinConfigs) coins.push_back(c.coinPos);
        std::sort(coins.begin(), coins.end(),
                  [](Vector2 a, Vector2 b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        return coins.at(static_cast<size_t>(n - 1));
    }

    // Walks to the next coin and keeps the finger on the last key pressed (returned), as the
    // step's hold finds it.
    Key TakeCoin(int n) {
        Key last = Key::Up;
        const Vector2 at = CoinPos(n);
        switch (n) {
            case 1:
                Walk(Key::Up, [] { return CoinsTaken() >= 1; }, false);
                break;
            case 2:
                Walk(Key::Left, [at] { return HeroPos().x <= at.x; });
                Walk(Key::Up, [] { return CoinsTaken() >= 2; }, false);
                break;
            case 3:
                Walk(Key::Up, [at] { return HeroPos().y >= at.y; });
                Walk(Key::Right, [] { return CoinsTaken() >= 3; }, false);
                last = Key::Right;
                break;
            case 4:
                Walk(Key::Left, [at] { return HeroPos().x <= at.x; });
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

// The direction buttons on screen, pressed with a finger: the Up button of the lifted control.
TEST_F(TutorialTest, TheLiftedButtonsWalkTheHeroAndTheirReleaseEndsAHold) {
    StartTutorial();
    auto* hint = engine::GameObject::Find("TxtHold")->GetComponent<engine::Text>();
    ASSERT_TRUE(hint->enabled());
    // The Up button's centre, in window pixels of the 1080 x 1920 screen.
    const engine::Vec2 up{940.0f, 1920.0f - 410.0f};
    engine::Input::QueuePointer(engine::InputEvent::Type::PointerDown, up, 1);
    ASSERT_TRUE(StepUntil([] { return CoinsTaken() >= 1; }, 3.0)) << "the hero walks to the coin";
    EXPECT_FALSE(hint->enabled()) << "the hint hides while a button is held";
    EXPECT_EQ(Status(), GameStatus::Stop);
    engine::Input::QueuePointer(engine::InputEvent::Type::PointerUp, up, 1);
    Step();
    EXPECT_EQ(Status(), GameStatus::Playing);
    EXPECT_TRUE(hint->enabled());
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
    const Vector2 fourth = CoinPos(4);
    Walk(Key::Left, [fourth] { return HeroPos().x <= fourth.x; });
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

TEST_F(TutorialTest, TheHammerButtonMovesTheTutorialOnEvenWhenTheHammerDoesNotStart) {
    StartTutorial();
    TakeCoin(1);  // step 1 holds play; the finger is still down
    const int stock = player().hammerBooster.freeTime();
    Press(Key::H);
    Step();
    EXPECT_EQ(tutorial()->handPosIndex, 2) << "the press moved the tutorial on";
    EXPECT_EQ(gm()->skillCurrent, Skill::none) << "no hammer while play is held";
    EXPECT_EQ(player().hammerBooster.freeTime(), stock);
}

TEST_F(TutorialTest, TheFanBreakMovesTheTutorialOnAndTheNextStepsHoldComesAFrameLater) {
    StartTutorial();
    for (int n = 1; n <= 4; ++n) {
        const Key held = TakeCoin(n);
        Step(12);
        LetGo(held);
    }
    ASSERT_EQ(tutorial()->handPosIndex, 4);
    ASSERT_EQ(Status(), GameStatus::Playing);
    const int stock = player().hammerBooster.freeTime();
    // The hammer button on screen.
    const engine::Vec2 button{540.0f + TutorialContent::kHammerButton.x,
                              1920.0f - TutorialContent::kHammerButton.y};
    engine::Input::QueuePointer(engine::InputEvent::Type::PointerDown, button, 1);
    Step();
    engine::Input::QueuePointer(engine::InputEvent::Type::PointerUp, button, 1);
    Step();
    EXPECT_EQ(tutorial()->handPosIndex, 5);
    EXPECT_EQ(Status(), GameStatus::StopBySkill);
    EXPECT_EQ(gm()->skillCurrent, Skill::hammer);
    EXPECT_EQ(player().hammerBooster.freeTime(), stock) << "the tutorial's hammer is free";

    Security* fan = map()->secuFan.at(0);
    gm()->StrikeSkillTarget(fan);
    ASSERT_TRUE(StepUntil([] { return tutorial()->handPosIndex == 6; }, 3.0))
        << "the break moves the tutorial on";
    EXPECT_EQ(Status(), GameStatus::Playing) << "the skill's end lets play go on at once";
    const size_t statusesBefore = Trace::Find("status").size();
    Step();
    // Step 6 lifts the direction buttons again: its hold and release come a frame later.
    auto statuses = Trace::Find("status");
    ASSERT_EQ(statuses.size(), statusesBefore + 2);
    EXPECT_EQ(statuses[statusesBefore]["status"], "Stop");
    EXPECT_EQ(statuses[statusesBefore + 1]["status"], "Playing");
    EXPECT_TRUE(TutorialLift::IsLifted(*control(6)));
}

// The tutorial's warehouse swapped for one with a guard: the burn is charged there.
TEST_F(TutorialTest, TheBurnIsChargedInTheTutorial) {
    MapConfig config = OpenLevel({0.0f, -5.0f}, {{2.0f, 3.0f}}, {0.0f, 6.0f});
    config.spawnSecurityConfigs.push_back(StandingGuard({-2.0f, 3.0f}));
    const fs::path file =
        folder / "assets" / (std::string(TutorialContent::kLevelResource) + ".txt");
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << WriteHandler().Encrypt(config.ToString());
    std::vector<fs::path> roots{folder / "assets"};
    roots.insert(roots.end(), shippedRoots().begin(), shippedRoots().end());
    engine::Resources::SetRoots(roots);
    StartTutorial();
    const int stock = player().burnBooster.freeTime();
    gm()->UsedSkillBurn();
    EXPECT_EQ(Status(), GameStatus::StopBySkill);
    EXPECT_EQ(player().burnBooster.freeTime(), stock - 1);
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
