// The tutorial played through from a fresh data folder, as a first start of the game does: a
// scripted player's inputs are recorded as a replay, and the replay, played back headless from
// another fresh folder, shows each step's hold and release, the hammer free in the tutorial,
// the completion popup storing "Tutorials" = 1, and the next start going home.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "common/trace.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/input/input.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/progress/player_data.hpp"
#include "game/replay/headless_game.hpp"
#include "game/replay/replay.hpp"
#include "game/tutorial/tutorial_completion.hpp"
#include "game/tutorial/tutorial_content.hpp"
#include "game/world/const.hpp"
#include "scenes/scenes.hpp"
#include "support/screen_input.hpp"
#include "ui/screens/home_ui_manager.hpp"

namespace {

namespace fs = std::filesystem;
using engine::Key;

constexpr double kFrame = 1.0 / 60.0;

// Plays the tutorial the way a child would, one input at a time, and keeps every input with the
// frame it is part of.
class ScriptedPlayer {
public:
    Replay replay;

    ScriptedPlayer() {
        replay.firstRun = true;
        replay.frameTime = kFrame;
    }

    static GamePlayManager* gm() { return GamePlayManager::Instance(); }
    static GameStatus Status() { return gm() ? gm()->gameStatus : GameStatus::Prepair; }
    static engine::Vec2 HeroPos() {
        engine::Vec3 p = gm()->mainHero->transform().localPosition();
        return {p.x, p.y};
    }
    static int Coins() { return gm()->mainHero->coinTakeCurrentLevel / 100; }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Engine::Step(kFrame);
    }
    bool StepUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    void Key_(Key key, bool down) {
        const char* dir = key == Key::Up     ? "up"
                          : key == Key::Down ? "down"
                          : key == Key::Left ? "left"
                                             : "right";
        engine::Input::QueueKey(key, down);
        ReplayEvent e;
        e.frame = engine::Time::frameCount() + 1;
        e.kind = down ? ReplayEvent::Kind::Press : ReplayEvent::Kind::Release;
        e.direction = dir;
        replay.events.push_back(e);
    }
    // A tap (down, held for `frames`, up) at a pixel of the 1080 x 1920 screen.
    void Tap(engine::Vec2 pixel, int frames = 2) {
        for (auto kind : {ReplayEvent::Kind::PointerDown, ReplayEvent::Kind::PointerUp}) {
            ReplayEvent e;
            e.frame = engine::Time::frameCount() + 1;
            e.kind = kind;
            e.position = pixel;
            replay.events.push_back(e);
            engine::Input::QueuePointer(kind == ReplayEvent::Kind::PointerDown
                                            ? engine::InputEvent::Type::PointerDown
                                            : engine::InputEvent::Type::PointerUp,
                                        pixel, 1);
            Step(kind == ReplayEvent::Kind::PointerDown ? frames : 1);
        }
    }
    // Holds `key` until `done`, and `linger` frames more (a finger is not lifted the instant the
    // hero takes a coin); then lets go.
    void Walk(Key key, const std::function<bool()>& done, int linger = 0) {
        Key_(key, true);
        StepUntil(done, 600);
        Step(linger);
        {
            Key_(key, false);
            Step();
        }
    }

    // Plays the tutorial through; its completion popup's button then leads to `endScene` (the
    // first level after a first run, home when it was played again from home).
    void Play(std::string_view endScene = Const::GamePlayScene) {
        ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Playing; }, 300));
        std::vector<Vector2> coins;
        for (const auto& c : gm()->mapConfig.spawnCoinConfigs) coins.push_back(c.coinPos);
        std::sort(coins.begin(), coins.end(),
                  [](Vector2 a, Vector2 b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        // Coin 1 straight ahead; each coin holds play until the finger is lifted.
        Walk(
            Key::Up, [] { return Coins() >= 1; }, 12);
        Step(15);  // reads the step's text
        Walk(Key::Left, [&] { return HeroPos().x <= coins[1].x; });
        Walk(
            Key::Up, [] { return Coins() >= 2; }, 12);
        Step(15);
        Walk(Key::Up, [&] { return HeroPos().y >= coins[2].y; });
        Walk(
            Key::Right, [] { return Coins() >= 3; }, 12);
        Step(15);
        Walk(Key::Left, [&] { return HeroPos().x <= coins[3].x; });
        Walk(
            Key::Up, [] { return Coins() >= 4; }, 12);
        Step(30);
        // The hammer button, then the fan in the door.
        const engine::Vec2 hammer{540.0f + TutorialContent::kHammerButton.x,
                                  1920.0f - TutorialContent::kHammerButton.y};
        Tap(hammer);
        Step(30);
        const Vector2 fan = gm()->mapConfig.spawnSecurityConfigs.at(0).securityPos;
        Tap({540.0f + fan.x * 120.0f, 960.0f - fan.y * 120.0f}, 3);
        ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Playing; }, 300))
            << "the fan's break lets play go on";
        Step(30);
        // Through the door, where the fan stood, to the key.
        Walk(Key::Up, [] { return Status() == GameStatus::Win; });
        ASSERT_EQ(Status(), GameStatus::Win);
        // The completion popup's button, once the popup has come in (a popup without a button
        // on screen goes on by itself), then the first level starts.
        auto leftTutorial = [endScene] {
            return engine::SceneManager::ActiveSceneName() == endScene;
        };
        Step(60);
        if (engine::GameObject* next = engine::GameObject::Find("NextLevel")) {
            if (auto* rect = next->GetComponent<engine::RectTransform>()) {
                Tap(rect->ScreenPosition());
            }
        }
        ASSERT_TRUE(StepUntil(leftTutorial, 600));
        Step(30);
        replay.frames = engine::Time::frameCount();
    }
};

class TutorialReplay : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::path(::testing::TempDir()) / ("tutorial-replay-" + std::to_string(getpid()));
        fs::remove_all(base);
    }
    void TearDown() override { fs::remove_all(base); }
    fs::path base;
};

// A plain start of the game on `dataDir`: no level asked for.
HeadlessGame::Options FirstRun(const fs::path& dataDir) {
    HeadlessGame::Options o;
    o.dataDir = dataDir;
    o.firstRun = true;
    return o;
}

std::vector<nlohmann::json> Events(const std::vector<std::string>& lines, std::string_view name) {
    std::vector<nlohmann::json> out;
    for (const auto& line : lines) {
        auto j = nlohmann::json::parse(line);
        if (j["event"] == name) out.push_back(j);
    }
    return out;
}

TEST_F(TutorialReplay, AFirstRunIsTaughtThenGoesHome) {
    ScriptedPlayer player;
    {
        HeadlessGame game(FirstRun(base / "recorded"));
        ASSERT_EQ(engine::SceneManager::ActiveSceneName(), Const::Tutorials);
        player.Play();
        if (HasFatalFailure()) return;
    }
    const Replay replay = player.replay;
    // The file format keeps it all.
    auto parsed = ParseReplay(ReplayToJson(replay));
    ASSERT_TRUE(parsed) << parsed.Error();
    EXPECT_TRUE(parsed->firstRun);

    const fs::path fresh = base / "played";
    std::vector<std::string> trace = RunReplay(*parsed, {fresh});
    ASSERT_FALSE(trace.empty());

    // Every step in order, 0 to 7.
    std::vector<int> steps;
    for (const auto& e : Events(trace, "tutorial_step")) steps.push_back(e["step"]);
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Steps 1 to 4 hold play (Stop), step 5 aims (StopBySkill); step 6 releases it.
    std::vector<std::string> holds;
    for (const auto& e : Events(trace, "tutorial_hold")) {
        holds.push_back(std::to_string(e["step"].get<int>()) + ":" +
                        e["status"].get<std::string>());
    }
    EXPECT_EQ(holds,
              (std::vector<std::string>{"1:Stop", "2:Stop", "3:Stop", "4:Stop", "5:StopBySkill"}));
    // Each coin's hold was let go by lifting the finger from the arrow.
    int releasedByFinger = 0;
    for (const auto& e : Events(trace, "tutorial_release")) {
        if (e.contains("by")) ++releasedByFinger;
    }
    EXPECT_EQ(releasedByFinger, 4);

    // The hammer in the tutorial costs no free use.
    auto starts = Events(trace, "skill_start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["paid"], "tutorial");
    EXPECT_TRUE(Events(trace, "booster").empty()) << "the stock did not change";
    ASSERT_EQ(Events(trace, "skill_end").size(), 1u);

    // The key: the completion popup, no level won, then the first level.
    std::vector<std::string> popups;
    for (const auto& e : Events(trace, "popup")) popups.push_back(e["popup"]);
    EXPECT_EQ(popups, std::vector<std::string>{"complete"});
    ASSERT_EQ(Events(trace, "tutorial_done").size(), 1u);
    ASSERT_EQ(Events(trace, "tutorial_end").size(), 1u);
    for (const auto& e : Events(trace, "save")) {
        EXPECT_TRUE(e["record"]["playerMap"].empty()) << "the tutorial wins no level";
    }

    // "Tutorials" is 1 on disk; the next start of the game goes home.
    {
        HeadlessGame next(FirstRun(fresh));
        EXPECT_EQ(engine::PlayerPrefs::GetInt(Const::Tutorials), 1);
        EXPECT_EQ(engine::SceneManager::ActiveSceneName(), Const::HomeScene);
    }
}

// The home screen's how-to-play button plays the tutorial again, to its end and back home,
// leaving the "Tutorials" key as it was: here a player who reached home without it (a level
// asked for by name), whose next plain start still teaches them.
TEST_F(TutorialReplay, HomeOffersTheTutorialAgainAndLeavesItsKeyAlone) {
    std::vector<std::string> trace;
    {
        HeadlessGame::Options o;
        o.dataDir = base / "home";
        o.home = true;
        o.traceSink = [&trace](const std::string& line) { trace.push_back(line); };
        HeadlessGame game(o);
        ScriptedPlayer player;
        ASSERT_EQ(engine::SceneManager::ActiveSceneName(), Const::HomeScene);
        ASSERT_TRUE(player.StepUntil(
            [] { return HomeUIManager::_this && HomeUIManager::_this->interactive(); }, 600));
        engine::GameObject* button =
            screen_input::FindIn(HomeUIManager::_this->gameObject(), "Tutorial");
        ASSERT_NE(button, nullptr) << "home offers the tutorial";
        player.Tap(button->GetComponent<engine::RectTransform>()->ScreenPosition());
        ASSERT_TRUE(player.StepUntil(
            [] { return engine::SceneManager::ActiveSceneName() == Const::Tutorials; }, 60));
        player.Play(Const::HomeScene);
        if (HasFatalFailure()) return;
        EXPECT_FALSE(engine::PlayerPrefs::HasKey(Const::Tutorials));
        EXPECT_FALSE(TutorialLaunch::fromHome) << "home is plain home again";
    }
    auto done = Events(trace, "tutorial_done");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0]["from_home"].get<bool>());
    EXPECT_FALSE(done[0].contains("Tutorials"));
    EXPECT_EQ(Events(trace, "tutorial_again").size(), 1u);
    EXPECT_EQ(Events(trace, "tutorial_step").size(), 8u) << "every step, as a first run has";
    {
        HeadlessGame next(FirstRun(base / "home"));
        EXPECT_EQ(engine::SceneManager::ActiveSceneName(), Const::Tutorials);
    }
}

}  // namespace
