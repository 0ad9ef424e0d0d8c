// The screens and popups driven as a player drives them: taps at the buttons' places, frame
// by frame, headless.
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "engine/anim/skeleton_animation.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/app_state.hpp"
#include "engine/platform/network.hpp"
#include "engine/platform/background_writer.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/prefs/player_prefs_testing.hpp"
#include "engine/tween/opacity_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "game/hero/hero.hpp"
#include "game/progress/level_stats.hpp"
#include "game/world/const.hpp"
#include "services/ads_manager.hpp"
#include "services/desktop/desktop_ad_service.hpp"
#include "support/fake_ad_service.hpp"
#include "support/level_fixture.hpp"
#include "support/screen_input.hpp"
#include "ui/popups/level_flow.hpp"
#include "ui/popups/pause_popup.hpp"
#include "ui/popups/result_popups.hpp"
#include "ui/popups/save_me_popup.hpp"
#include "ui/screens/game_play_ui_manager.hpp"
#include "ui/screens/home_ui_manager.hpp"
#include "ui/screens/quit_flow.hpp"

namespace {

using namespace VelPlugins;
using screen_input::FindIn;
using screen_input::Tap;
using screen_input::TapIn;

// Teleport() takes the hero to these places. kGuard is also where the guard stands, so going there
// means being caught. kFarCoin is the second coin of the guarded level, which makes its coin count
// 2.
constexpr Vector2 kStart{0.0f, 1.0f};
constexpr Vector2 kCoin{2.0f, 1.0f};
constexpr Vector2 kKey{-2.0f, 1.0f};
constexpr Vector2 kGuard{0.0f, 2.3f};
constexpr Vector2 kFarCoin{3.5f, 2.0f};

// A null label gives a readable text, so the comparison fails with a message instead of a crash.
std::string TextOf(engine::Text* label) {
    return label ? label->text() : "<no label>";
}

// Adds a network list and an ad service that the tests control to the level fixture. Both sit
// behind static setters, so they are put in place before a scene needs them and taken away in
// TearDown().
class Screens : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // The lambda reads the member each time it is asked, so a test changes the network just by
        // assigning `interfaces`. It holds `this`, so it must be removed before the fixture is
        // destroyed.
        engine::Network::SetInterfaceSource([this] { return interfaces; });
    }
    void TearDown() override {
        engine::Network::SetInterfaceSource(nullptr);
        AdsManager::UseService(nullptr);
        LevelTest::TearDown();
    }
    // A video ready behind the ad manager (before the scene that makes it).
    std::shared_ptr<FakeAdService> WithVideo() {
        auto ads = std::make_shared<FakeAdService>();
        // Loads get no answer from the fake, so whether an ad is ready depends only on the flags
        // the test sets.
        ads->answerLoads = false;
        ads->rewardedReady = true;
        AdsManager::UseService(ads);
        return ads;
    }
    static MapConfig GuardedLevel() {
        MapConfig config = OpenLevel(kStart, {kCoin, kFarCoin}, kKey);
        config.spawnSecurityConfigs.push_back(StandingGuard(kGuard));
        return config;
    }
    static MapConfig OneCoinLevel() { return OpenLevel(kStart, {kCoin}, kKey); }
    // The catch comes in two stages: the hero dies within 0.2 s, then the level's status turns to
    // Lose. A failed ASSERT returns from this helper only, so the calling test still runs on.
    static void GetCaught() {
        Teleport(kGuard);
        ASSERT_TRUE(StepUntil([] { return hero()->isDie; }, 0.2));
        ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Lose; }, 5.0));
    }
    // The key object appears once the level's coins are taken, so the coin comes first and the key
    // has to be waited for. This fits OneCoinLevel(); the guarded level has a second coin that is
    // not collected here.
    static void Win() {
        Teleport(kCoin);
        Step(2);
        ASSERT_TRUE(StepUntil([] { return KeyObject() != nullptr; }, 1.0));
        Teleport(kKey);
        ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Win; }, 0.2));
    }
    // The home screen, with no level asked for.
    void OpenHome() {
        GameLaunch::startLevel.reset();
        engine::SceneManager::LoadScene(Const::HomeScene);
        // The load is carried out now, so the three steps below already run in the home scene and
        // its manager can set itself up.
        engine::SceneManager::ApplyPendingLoad();
        Step(3);
        ASSERT_NE(HomeUIManager::_this.Get(), nullptr);
    }
    // Dereferences the home manager, so call it only after OpenHome() has succeeded.
    static engine::GameObject& HomeCanvas() { return HomeUIManager::_this->gameObject(); }
    static engine::GameObject* Hud() {
        return gm() && gm()->playUIManager ? &gm()->playUIManager->gameObject() : nullptr;
    }
    // The HUD's canvas (its buttons hang there, beside the HUD component's object).
    static engine::GameObject* HudCanvas() { return engine::GameObject::Find("Canvas"); }

    // The home test leaves just "lo" in this list and gets the internet warning, so "wlan0" is the
    // entry that counts as a network.
    std::vector<engine::NetworkInterface> interfaces{{"lo", true, true}, {"wlan0", true, false}};
};

// ---- home --------------------------------------------------------------------------------------

TEST_F(Screens, HomeShowsTheScoreAndPlaysOnlyWithANetwork) {
    PlayerData record;
    record.SetCoin(1200);
    // Stored before the home screen opens, so that its score label shows it.
    StorePlayerRecord(record);
    interfaces = {{"lo", true, true}};
    OpenHome();
    EXPECT_EQ(TextOf(HomeUIManager::_this->tmeshScore), "score: 1200");

    struct Case {
        const char* button;
    };
    // Both buttons must stop at the warning: the scene stays Home and the level panel that PlayNow
    // opens stays off.
    for (const Case c : {Case{"Play"}, Case{"PlayNow"}}) {
        SCOPED_TRACE(c.button);
        Tap(*FindIn(HomeCanvas(), c.button));
        StepSeconds(0.6);
        ASSERT_TRUE(PopupWarning::Exists());
        EXPECT_EQ(TextOf(PopupWarning::Instance()->tmeshWarning),
                  "Please check internet connection.");
        EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Home");
        EXPECT_FALSE(HomeUIManager::_this->SelectLevel->activeSelf());
        ASSERT_TRUE(TapIn<PopupWarning>("Ok"));
        StepSeconds(0.6);
        EXPECT_FALSE(PopupWarning::Exists()) << "the warning closes and can come again";
    }

    // The check off in the settings: the desktop plays without one.
    ServicesConfig config;
    // The interface list still holds only the loopback, so it is this setting alone that lets Play
    // through.
    config.network.check = false;
    ServicesConfig::SetCurrent(config);
    Tap(*FindIn(HomeCanvas(), "Play"));
    Step(2);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "GamePlay");
}

// Opens the level list on the home screen with a chosen number of won levels and reads back what
// each entry shows.
class LevelList : public Screens {
protected:
    // `levels` level files, the first `won` of them won (with `coins` each, when given).
    void OpenListWith(int levels, int won, const std::vector<int>& coins = {}) {
        for (int i = 0; i < levels; ++i) WriteLevelFile(OneCoinLevel(), i);
        PlayerData record;
        for (int i = 0; i < won; ++i) {
            // Each won level gets its own coin number, or 100 where `coins` is shorter than `won`.
            record.playerMap.emplace_back(i, i < static_cast<int>(coins.size()) ? coins[i] : 100);
        }
        StorePlayerRecord(record);
        OpenHome();
        Tap(*FindIn(HomeCanvas(), "PlayNow"));
        // Gives the level panel time to open before its entries are read.
        StepSeconds(0.7);
        list = HomeUIManager::_this->SelectLevel->GetComponent<PanelSelectLevel>();
        ASSERT_NE(list, nullptr);
        // The shipped levels count too, when there are more of them.
        count = std::max(levels, LevelFlow::LevelCount());
        // Tests index into the list up to `count`, so the size is settled here.
        ASSERT_EQ(list->levelSelects.size(), static_cast<size_t>(count));
    }
    // One letter per entry: W won, C current, L locked, and '?' when none of the three marks is
    // on. The won mark is tested first, so an entry with two marks on shows the earlier letter.
    std::string Marks() const {
        std::string out;
        for (LevelSelect* e : list->levelSelects) {
            out += e->LevelPass->activeSelf()      ? 'W'
                   : e->LevelCurrent->activeSelf() ? 'C'
                   : e->LevelBlock->activeSelf()   ? 'L'
                                                   : '?';
        }
        return out;
    }
    // 0 at the start of the list and larger the further it is scrolled down.
    float ContentY() const { return list->content->transform().localPosition().y; }
    PanelSelectLevel* list = nullptr;
    int count = 0;
};

TEST_F(LevelList, MarksWonCurrentAndLockedAndScrollsToTheCurrentOne) {
    struct Case {
        int won;  // from the end when negative
        bool scrolls;
    };
    // Among the last eight the list stays at its start.
    for (Case c : {Case{0, false}, Case{12, true}, Case{-5, false}}) {
        // Counted from the end of the longer of the two lists: with 30 levels, -5 becomes 25. That
        // keeps the case among the last entries however many levels are shipped.
        if (c.won < 0) c.won += std::max(30, LevelFlow::LevelCount());
        SCOPED_TRACE("won " + std::to_string(c.won));
        OpenListWith(30, c.won);
        // For 12 won levels this gives twelve W, a C at index 12 and L for the rest.
        std::string expected(static_cast<size_t>(count), 'L');
        for (int i = 0; i < c.won; ++i) expected[i] = 'W';
        expected[c.won] = 'C';
        EXPECT_EQ(Marks(), expected);
        EXPECT_EQ(player().MapPlay.level, c.won) << "the current level is the default choice";
        // Levels are counted from 0 inside and from 1 on the label, so index 12 reads "13".
        EXPECT_EQ(TextOf(list->levelSelects[c.won]->tmeshLevel), std::to_string(c.won + 1));
        if (c.scrolls) {
            EXPECT_GT(ContentY(), 0.0f) << "the list moved up to the current entry";
        } else {
            EXPECT_FLOAT_EQ(ContentY(), 0.0f);
        }
    }
}

// The mouse wheel over the level list moves it an entry a notch, to its ends and no further,
// and picks nothing.
TEST_F(LevelList, AMouseWheelOverTheListScrollsItAnEntryANotchToItsEnds) {
    OpenListWith(30, 0);
    ASSERT_FLOAT_EQ(ContentY(), 0.0f);
    auto* scroll =
        list->content->transform().parent()->gameObject().GetComponent<engine::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    const engine::Vec2 over = widgets::ScreenCentre(list->levelSelects[2]->gameObject());
    // The height of one entry, taken from two neighbours. y grows upwards, so the upper entry
    // minus the lower one is positive.
    const float entry = list->levelSelects[1]->transform().localPosition().y -
                        list->levelSelects[2]->transform().localPosition().y;
    engine::Input::QueueScroll(over, {0.0f, -2.0f});
    Step();
    EXPECT_NEAR(ContentY(), 2.0f * entry, 0.01f) << "two entries down the list";
    // Far more notches than the list has entries, so the move has to be cut off at the end.
    engine::Input::QueueScroll(over, {0.0f, -1000.0f});
    Step();
    const float end = ContentY();
    EXPECT_GT(end, 2.0f * entry);
    EXPECT_NEAR(scroll->normalizedPosition().y, 1.0f, 1e-4f) << "the last entry, not past it";
    // With no more input the list must rest there, neither gliding on nor springing back.
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(ContentY(), end);
    // The same overshoot the other way must stop at the start.
    engine::Input::QueueScroll(over, {0.0f, 1000.0f});
    Step();
    EXPECT_FLOAT_EQ(ContentY(), 0.0f);
    EXPECT_EQ(player().MapPlay.level, 0) << "a wheel chooses no level";
    // Over the title, above the list, it does nothing.
    engine::Input::QueueScroll(widgets::ScreenCentre(*FindIn(HomeCanvas(), "Title")),
                               {0.0f, -2.0f});
    Step();
    EXPECT_FLOAT_EQ(ContentY(), 0.0f);
}

TEST_F(LevelList, ALockedEntryIgnoresATapAndAWonOneTakesTheChoice) {
    // Levels 0 to 2 are won, 3 is the current one and 5 is locked.
    OpenListWith(8, 3);
    LevelSelect* locked = list->levelSelects[5];
    LevelSelect* won = list->levelSelects[1];
    Tap(locked->gameObject());
    Step(2);
    // A locked entry takes neither the blinking frame nor the choice, which stays at level 3.
    EXPECT_FALSE(locked->selected());
    EXPECT_EQ(player().MapPlay.level, 3);
    Tap(won->gameObject());
    Step(2);
    EXPECT_TRUE(won->selected());
    EXPECT_EQ(player().MapPlay.level, 1);
    // Choosing a third entry must also clear the frame of the one chosen before.
    Tap(list->levelSelects[3]->gameObject());
    Step(2);
    EXPECT_FALSE(won->selected()) << "one blinking frame at a time";
    EXPECT_TRUE(list->levelSelects[3]->selected());
    // The frame blinks: down to nothing in 0.4 s, then back.
    auto* group = list->levelSelects[3]->LevelSelection->GetComponent<engine::OpacityGroup>();
    // The checks fall near the end of each half of the blink: almost gone after about 0.4 s,
    // almost full again about 0.4 s later.
    StepSeconds(0.37);
    EXPECT_LT(group->alpha, 0.1f);
    StepSeconds(0.4);
    EXPECT_GT(group->alpha, 0.9f);
}

// The coins come from the player record and the time from the separate level stats, so each case
// changes only the stats and expects the coins to stay.
TEST_F(LevelList, AWonLevelShowsItsCoinsAndBestTime) {
    // One state of the stored stats and the lines it must give. Entries 3 and 4 are not won, so
    // their lines are empty even where a loss is recorded.
    struct Case {
        const char* name;
        std::function<void()> storeStats;  // the level stats in the store before home opens
        std::vector<std::string> lines;    // the first five entries' lines
    };
    // Times are shown in whole seconds, rounded up: 75.3 s is 76 s and reads 1:16, while 42.0 s
    // stays 0:42. Level 1 has coins but no recorded time, so "best" is left out of its line.
    const std::vector<Case> cases = {
        {"times kept",
         [] {
             LevelStats stats;
             stats.RecordWin(0, 42.0);
             stats.RecordWin(2, 75.3);
             stats.RecordLoss(3);
             stats.Save();
         },
         {"1,300 coins, best 0:42", "800 coins", "2,000 coins, best 1:16", "", ""}},
        {"no stats yet", [] {}, {"1,300 coins", "800 coins", "2,000 coins", "", ""}},
        // A damaged entry costs only the times it cannot read; the coins come from the record.
        {"a damaged entry",
         [] {
             // The time of level 0 is a word instead of a number and is dropped, while the 9000 ms
             // of level 2 still reads 0:09.
             engine::PlayerPrefs::SetString(
                 std::string(LevelStats::kKey),
                 R"({"0": {"bestTimeMs": "soon"}, "2": {"bestTimeMs": 9000}})");
         },
         {"1,300 coins", "800 coins", "2,000 coins, best 0:09", "", ""}},
        {"not readable at all",
         [] { engine::PlayerPrefs::SetString(std::string(LevelStats::kKey), "{{{"); },
         {"1,300 coins", "800 coins", "2,000 coins", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The engine stops and the key goes before each case stores its own stats, so nothing of
        // the case before reaches the list. "No stats yet" depends on this, since it stores
        // nothing.
        engine::Engine::Shutdown();
        engine::PlayerPrefs::DeleteKey(std::string(LevelStats::kKey));
        c.storeStats();
        // Comes after storeStats(), because the list reads the stats when it is built.
        OpenListWith(8, 3, {1300, 800, 2000});
        std::vector<std::string> lines;
        for (int i = 0; i < 5; ++i) lines.push_back(TextOf(list->levelSelects[i]->extraText));
        EXPECT_EQ(lines, c.lines);
    }
}

// Clamp180() maps an angle into the range from -180 up to but not including 180: 180 becomes -180
// and 350 becomes -10. The globe uses the length of the drag without its sign.
TEST_F(Screens, TheGlobeTurnsTheSameWayForADragEitherWayAndTheShortWayRound) {
    EXPECT_FLOAT_EQ(Earth::Clamp180(179.0f), 179.0f);
    EXPECT_FLOAT_EQ(Earth::Clamp180(180.0f), -180.0f);
    EXPECT_FLOAT_EQ(Earth::Clamp180(350.0f), -10.0f);
    OpenHome();
    Earth* earth = FindIn(HomeCanvas(), "Earth")->GetComponent<Earth>();
    for (float drag : {90.0f, -90.0f}) {
        // Both drags start from 10 degrees. Without this the second would go on from where the
        // first one ended.
        earth->transform().SetLocalRotation(10.0f);
        engine::PointerEventData e;
        e.position = {500.0f, 900.0f};
        earth->OnBeginDrag(e);
        e.position.x += drag;
        earth->OnEndDrag(e);
        // The 90 pixels turn it by 30 degrees: 10 - 30 = -20, for either sign of the drag.
        EXPECT_FLOAT_EQ(earth->rotateTo.z, -20.0f) << drag;
        // Long enough for the turn to come to rest before the angle is read.
        StepSeconds(8.0);
        // From 10 to -20 across 0, the short way: it ends near 340 (or -20), never via 180.
        const float a =
            Earth::Clamp180(std::fmod(earth->transform().localRotation() + 360.0f, 360.0f));
        // The line above brings both forms of the angle to one value: 340 and -20 each give 340
        // after the remainder, and Clamp180() makes that -20.
        EXPECT_NEAR(a, -20.0f, 0.5f) << drag;
    }
}

// The globe is a skeleton looping "idle" (it turns slowly, its town lights glow in turn) on real
// time, and a drag by the pointer on it still turns the whole globe the short way round.
TEST_F(Screens, TheGlobeLivesWhileItWaitsAndStillTurnsForADrag) {
    OpenHome();
    engine::GameObject* earthObject = FindIn(HomeCanvas(), "Earth");
    auto* skeleton = earthObject->GetComponent<engine::SkeletonAnimation>();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->CurrentAnimationName(0), "idle");
    EXPECT_TRUE(skeleton->GetCurrent(0).loop());
    // The land and the lights are bones with objects of their own, so the idle motion shows in
    // them while the Earth object itself keeps its angle.
    engine::GameObject* globe = skeleton->FindBone("Globe");
    auto* lightsA = skeleton->FindBone("LightsA")->GetComponent<engine::Image>();
    auto* lightsB = skeleton->FindBone("LightsB")->GetComponent<engine::Image>();
    // Read before the wait, because the idle animation may already have turned the land a little.
    const float turned = globe->transform().localRotation();
    engine::Time::SetTimeScale(0.0f);  // the home screen's motion does not hang on game time
    StepSeconds(1.5);
    engine::Time::SetTimeScale(1.0f);
    EXPECT_LT(globe->transform().localRotation(), turned - 5.0f) << "the land turns by itself";
    EXPECT_GT(std::fabs(lightsA->color.a - lightsB->color.a), 0.3f) << "the lights glow in turn";
    EXPECT_FLOAT_EQ(earthObject->transform().localRotation(), 0.0f)
        << "only a drag turns the globe as a whole";

    // A drag of 90 pixels to the right by the pointer, as a player makes it.
    const engine::Vec2 at = widgets::ScreenCentre(*earthObject);
    // Real pointer events go through the hit test, unlike the direct handler calls in the test
    // above. Each one gets a frame of its own.
    engine::Input::QueuePointer(engine::InputEvent::Type::PointerDown, at, 0);
    Step(1);
    // Six moves of 15 pixels add up to the 90 at which the pointer is released.
    for (int i = 1; i <= 6; ++i) {
        engine::Input::QueuePointer(engine::InputEvent::Type::PointerMove,
                                    {at.x + 15.0f * static_cast<float>(i), at.y}, 0);
        Step(1);
    }
    engine::Input::QueuePointer(engine::InputEvent::Type::PointerUp, {at.x + 90.0f, at.y}, 0);
    Step(1);
    Earth* earth = earthObject->GetComponent<Earth>();
    ASSERT_TRUE(earth->isRotating) << "the drag reached the globe through its pictures";
    StepSeconds(8.0);
    // Brings the angle into the same range as rotateTo, so that 340 and -20 compare as equal.
    const float a =
        Earth::Clamp180(std::fmod(earthObject->transform().localRotation() + 360.0f, 360.0f));
    EXPECT_NEAR(a, earth->rotateTo.z, 0.5f);
    // The globe started at 0, so a negative end angle shows the direction of the turn.
    EXPECT_LT(a, -1.0f) << "a drag to the right turns it the same way as one to the left";
}

// ---- HUD ---------------------------------------------------------------------------------------

TEST_F(Screens, SkillPanelsShowTheStock) {
    // One state of the hammer's stock and what its panel must show for it.
    struct Case {
        int stock;
        int countDown;
        bool dark;
        bool video;
        const char* countdown;  // null: the countdown label is off
    };
    StartCustomLevel(GuardedLevel(), 0);
    GamePlayUIManager* hud = gm()->playUIManager;
    for (const Case c :
         {Case{3, 0, false, false, nullptr}, Case{2, 175, true, false, "+1 FREE<br>175"},
          Case{0, 100, true, true, nullptr}}) {
        SCOPED_TRACE("stock " + std::to_string(c.stock));
        player().hammerBooster.SetFreeTime(c.stock);
        player().hammerBooster.countDown = c.countDown;
        // Long enough for the panel to take up the new stock, yet short enough that a countdown of
        // 175 still reads 175.
        StepSeconds(0.55);
        const UIBooster& panel = hud->uIBoosters[0];
        EXPECT_EQ(TextOf(panel.tmeshTotalVideo), std::to_string(c.stock));
        EXPECT_EQ(panel.rawDark->activeSelf(), c.dark);
        // The video icon belongs to an empty stock only. With 2 left and the countdown running,
        // the panel is dark but shows the countdown instead.
        EXPECT_EQ(panel.rawIconVideo->enabled(), c.video);
        EXPECT_EQ(panel.tmeshTime->enabled(), c.countdown != nullptr);
        if (c.countdown) {
            EXPECT_EQ(TextOf(panel.tmeshTime), c.countdown);
        }
    }
}

TEST_F(Screens, TheHudShowsClockCoinsAndLevel) {
    // Level index 4 reads "LEVEL 5", as labels count from 1.
    StartCustomLevel(GuardedLevel(), 4);
    GamePlayUIManager* hud = gm()->playUIManager;
    EXPECT_EQ(TextOf(hud->tmeshTime), "04:00");
    EXPECT_EQ(TextOf(hud->tmeshLevel), "LEVEL 5");
    EXPECT_EQ(TextOf(hud->tmeshCoins), "0/2");
    // Only the near coin is taken, so the count stops at 1 of 2.
    Teleport(kCoin);
    Step(3);
    EXPECT_EQ(TextOf(hud->tmeshCoins), "1/2");
    StepSeconds(2.0);
    // The clock runs down: 04:00 less the 2 s of play.
    EXPECT_EQ(TextOf(hud->tmeshTime), "03:58");
}

// ---- pause -------------------------------------------------------------------------------------

TEST_F(Screens, PauseStopsTheLevelWhileThePopupStillMoves) {
    StartCustomLevel(GuardedLevel(), 0);
    // Lets the clock tick before the pause, so that a stopped clock is compared with one that was
    // running.
    StepSeconds(2.5);
    const int clock = gm()->timeInGame;
    Tap(*FindIn(*HudCanvas(), "Setting"));
    Step();
    ASSERT_TRUE(PausePopup::Exists());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(AdsManager::_this()->bannerVisible()) << "the banner shows on a pause";
    // Past the popup's 0.5 s motion, which would not move at all if it ran on game time.
    StepSeconds(0.8);
    EXPECT_FLOAT_EQ(PausePopup::Instance()->GetComponent<engine::OpacityGroup>()->alpha, 1.0f)
        << "the popup animates at time scale 0";
    StepSeconds(5.0);
    EXPECT_EQ(gm()->timeInGame, clock) << "the clock stands still";
    // A fresh install: both sound switches written as on, the buttons chosen.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Const::Sound, -1), 1);
    // The default of -1 is neither on nor off, so a key that was not written cannot pass for one.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Const::Music, -1), 1);
    EXPECT_TRUE(PausePopup::Instance()->toggleSound->isOn());
    EXPECT_TRUE(PausePopup::Instance()->toggleControll[1]->isOn());

    // Index 0 is the joystick and index 1 the buttons, both in the stored value and in the HUD's
    // `controll` array.
    ASSERT_TRUE(TapIn<PausePopup>("ToggleJoystick"));
    Step(2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Const::controll, -1), 0);
    EXPECT_TRUE(gm()->playUIManager->controll[0]->activeSelf()) << "the joystick at once";
    EXPECT_FALSE(gm()->playUIManager->controll[1]->activeSelf());
    // Switched back as well, to show that the stored value follows each tap and not just the
    // first.
    ASSERT_TRUE(TapIn<PausePopup>("ToggleButtons"));
    Step(2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Const::controll, -1), 1);

    ASSERT_TRUE(TapIn<PausePopup>("Resume"));
    Step(2);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(AdsManager::_this()->bannerVisible());
    // A little over one second, so the clock loses exactly one.
    StepSeconds(1.1);
    EXPECT_EQ(gm()->timeInGame, clock - 1) << "the clock runs again";
}

// With the window's background writer on, the pause popup's switches (written on its first
// opening, then as the player turns them) reach the disk without a save on the main thread.
namespace pause_saves {
// Set by the test before the hook is installed, since the hook compares against it on whichever
// thread saves.
std::thread::id mainThread;
// Atomic because the hook can run on the writer's thread as well as on the main one.
std::atomic<int> stepsOnMain{0};
// Called for each step of a save. Steps on another thread are ignored, so a count above 0 means
// that the main thread did some of the saving.
void CountMainThreadSteps(engine::prefs_testing::SaveStep) {
    if (std::this_thread::get_id() == mainThread) ++stepsOnMain;
}
}  // namespace pause_saves

TEST_F(Screens, ThePausePopupSavesItsSwitchesOffTheMainThread) {
    StartCustomLevel(GuardedLevel(), 0);
    // Whatever starting the level left unsaved is written now, before the hook counts, so the
    // result is about the popup alone.
    engine::PlayerPrefs::Save();
    engine::BackgroundWriter::SetEnabled(true);
    pause_saves::mainThread = std::this_thread::get_id();
    pause_saves::stepsOnMain = 0;
    engine::prefs_testing::SetSaveStepHook(pause_saves::CountMainThreadSteps);
    Tap(*FindIn(*HudCanvas(), "Setting"));
    StepSeconds(0.8);
    ASSERT_TRUE(PausePopup::Exists());
    ASSERT_TRUE(TapIn<PausePopup>("ToggleJoystick"));
    Step(2);
    ASSERT_TRUE(TapIn<PausePopup>("ToggleSound"));
    Step(2);
    // Waits for the queued writes. It must come before the hook is removed, or late steps would go
    // uncounted.
    engine::BackgroundWriter::Flush();
    engine::prefs_testing::SetSaveStepHook(nullptr);
    engine::BackgroundWriter::SetEnabled(false);
    EXPECT_EQ(pause_saves::stepsOnMain.load(), 0);

    // What reached the disk: a fresh read of the folder.
    engine::PlayerPrefs::Close();
    ASSERT_TRUE(engine::PlayerPrefs::Open(folder / "data"));
    // Sound was tapped once, from on to off. Music was not touched and keeps the 1 written when
    // the popup first opened. The control choice is the joystick, 0.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Const::Sound, -1), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Const::Music, -1), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Const::controll, -1), 0);
}

TEST_F(Screens, HomeFromThePauseLoadsHomeAtFullSpeed) {
    StartCustomLevel(GuardedLevel(), 0);
    // Opens the popup through the method itself, since the button is covered by the pause test
    // above.
    gm()->playUIManager->Setting();
    StepSeconds(0.6);
    ASSERT_TRUE(TapIn<PausePopup>("Home"));
    Step(3);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Home");
    // The pause had set the scale to 0, and leaving it there would carry the standstill over to
    // the home screen.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    StepSeconds(0.6);
    EXPECT_FALSE(PausePopup::Exists()) << "its hide finished in the new scene";
}

// Escape (a gamepad's Start or B sends it) presses the HUD's pause button.
TEST_F(Screens, EscapeInPlayPressesThePauseButton) {
    StartCustomLevel(GuardedLevel(), 0);
    Step(3);
    // Makes sure that the popup found later comes from the key and was not there before.
    ASSERT_FALSE(PausePopup::Exists());
    engine::Input::QueueKey(engine::Key::Escape, true);
    Step(2);
    // Exists() has to be asked first, because Instance() makes a popup when there is none.
    EXPECT_TRUE(PausePopup::Exists() && PausePopup::Instance()->IsShowed());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
}

// Escape pauses and Escape again resumes, so a gamepad player never needs a pointer.
TEST_F(Screens, EscapeAgainResumesPlay) {
    StartCustomLevel(GuardedLevel(), 0);
    Step(3);
    engine::Input::QueueKey(engine::Key::Escape, true);
    Step(2);
    ASSERT_TRUE(PausePopup::Exists() && PausePopup::Instance()->IsShowed());
    // Lets the popup finish opening before the second press.
    StepSeconds(0.6);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // The key goes up first, so that the next event is a new press and not a key still held.
    engine::Input::QueueKey(engine::Key::Escape, false);
    engine::Input::QueueKey(engine::Key::Escape, true);
    // The scale going back to 1 is the sign that play has resumed.
    ASSERT_TRUE(StepUntil([] { return engine::Time::timeScale() == 1.0f; }, 2.0));
}

// A popup over the HUD hides the pause button from Escape as it does from a finger.
TEST_F(Screens, EscapeUnderTheWinPopupOpensNoPause) {
    // With a second level, level 0 is not the last one, so winning it opens the win popup and not
    // the completion popup.
    WriteLevelFile(OneCoinLevel(), 1);
    StartCustomLevel(OneCoinLevel(), 0);
    Win();
    ASSERT_TRUE(WinPopup::Exists());
    StepSeconds(0.6);
    engine::Input::QueueKey(engine::Key::Escape, true);
    Step(2);
    // Passes if the popup was not made at all or if it is there but not shown.
    EXPECT_FALSE(PausePopup::Exists() && PausePopup::Instance()->IsShowed());
    EXPECT_TRUE(WinPopup::Instance()->IsShowed());
}

TEST_F(Screens, TheWindowsCloseOrEscapePausesPlayAndAsksAtHome) {
    StartCustomLevel(GuardedLevel(), 0);
    // A close request during play is held back: the quit flag stays false and the pause popup
    // comes up on the next step.
    engine::Engine::RequestQuit();
    EXPECT_FALSE(engine::Engine::quitRequested());
    Step();
    EXPECT_TRUE(PausePopup::Exists() && PausePopup::Instance()->IsShowed());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    engine::Engine::RequestQuit();
    EXPECT_TRUE(engine::Engine::quitRequested()) << "closing again while paused leaves";
    // Ends the first half with the quit flag set, so the home half starts from a stopped engine.
    engine::Engine::Shutdown();

    OpenHome();
    engine::Input::QueueKey(engine::Key::Escape, true);
    Step(2);
    EXPECT_TRUE(QuitPopup::Exists() && QuitPopup::Instance()->IsShowed());
    StepSeconds(0.6);
    // Staying must close the popup and leave the flag clear, so that a later close asks again.
    ASSERT_TRUE(TapIn<QuitPopup>("Stay"));
    StepSeconds(0.6);
    EXPECT_FALSE(QuitPopup::Exists());
    EXPECT_FALSE(engine::Engine::quitRequested());
    // Now through the window's close instead of the key, which must lead to the same question.
    engine::Engine::RequestQuit();
    EXPECT_FALSE(engine::Engine::quitRequested()) << "the close asks first";
    StepSeconds(0.6);
    ASSERT_TRUE(TapIn<QuitPopup>("Quit"));
    Step();
    // Only the Quit button lets the request through.
    EXPECT_TRUE(engine::Engine::quitRequested());
}

TEST_F(Screens, GoingToTheBackgroundDuringPlayComesBackPaused) {
    StartCustomLevel(GuardedLevel(), 0);
    engine::AppState::SetInBackground(true);
    // A step on each side of the change lets the game notice both the leaving and the coming back.
    Step();
    engine::AppState::SetInBackground(false);
    Step();
    EXPECT_TRUE(PausePopup::Exists() && PausePopup::Instance()->IsShowed());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // The app state is static, so it is reset here to keep it from reaching the next test.
    engine::AppState::Reset();
}

// ---- results -----------------------------------------------------------------------------------

TEST_F(Screens, TheWinPopupCountsTheTotalUpAndLeadsToTheNextLevel) {
    auto ads = WithVideo();
    PlayerData record;
    record.SetCoin(1200);
    StorePlayerRecord(record);
    WriteLevelFile(OneCoinLevel(), 1);
    StartCustomLevel(OneCoinLevel(), 0);
    Win();
    ASSERT_TRUE(WinPopup::Exists());
    WinPopup* win = WinPopup::Instance();
    // The record already holds 1200 + 100 when the popup opens. The counting below is only on the
    // label.
    EXPECT_EQ(player().coin(), 1300);
    EXPECT_EQ(TextOf(win->tmeshLevel), "CHALLENGE <color=red><size=39>1</size></color>");
    Step();
    EXPECT_EQ(TextOf(win->tmeshScore), "Your Earned: + 100");
    // Read one frame into the count, when the label must still be short of the final total.
    const std::string early = TextOf(win->tmeshMoneyInGame);
    EXPECT_NE(early, "TOTAL IN GAME: 1300") << "the total counts up, it does not jump";
    // Long enough for the count to reach its end.
    StepSeconds(0.55);
    EXPECT_EQ(TextOf(win->tmeshMoneyInGame), "TOTAL IN GAME: 1300");
    EXPECT_EQ(TextOf(win->tmeshRank), "Rookie");
    EXPECT_TRUE(ads->TimesOf("show_interstitial").empty())
        << "no interstitial before the third level";

    ASSERT_TRUE(TapIn<WinPopup>("NextLevel"));
    ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Playing; }, 3.0));
    EXPECT_EQ(player().MapPlay.level, 1);
}

TEST_F(Screens, ResultPopupsAskForTheirInterstitialFromTheThirdLevel) {
    auto ads = WithVideo();
    ads->interstitialReady = true;
    // With no video ready there is no save-me offer, so the catch further down leads straight to
    // the lose popup.
    ads->rewardedReady = false;
    StartCustomLevel(OneCoinLevel(), 2);
    // Level 3 must exist, or winning level 2 would count as winning the last level. Index 2 is the
    // third level.
    WriteLevelFile(OneCoinLevel(), 3);
    Win();
    // 0.45 s and then 0.1 s more place the checks on both sides of the 0.5 s delay.
    StepSeconds(0.45);
    EXPECT_TRUE(ads->TimesOf("show_interstitial").empty());
    StepSeconds(0.1);
    EXPECT_EQ(ads->TimesOf("show_interstitial").size(), 1u) << "0.5 s after the win sound";

    engine::Engine::Shutdown();
    // A new fake starts with an empty list of calls, so the single interstitial counted below
    // belongs to the loss.
    ads = WithVideo();
    ads->interstitialReady = true;
    ads->rewardedReady = false;
    StartCustomLevel(GuardedLevel(), 2);
    GetCaught();
    EXPECT_EQ(ads->TimesOf("show_interstitial").size(), 1u) << "at once on the lose popup";
}

TEST_F(Screens, WinningTheLastLevelShowsTheCompletionPopupAndStaysThere) {
    // Taken from the level count, so the test holds however many levels are shipped. The level
    // file written next replaces the last one and must not add another, which the check after it
    // confirms.
    const int last = LevelFlow::LevelCount() - 1;
    StartCustomLevel(OneCoinLevel(), last);
    ASSERT_TRUE(LevelFlow::IsLastLevel(last));
    Win();
    EXPECT_EQ(PopupsOpened().back(), "complete");
    StepSeconds(0.6);
    ASSERT_TRUE(TapIn<CompletePopup>("NextLevel"));
    Step(3);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Home");
    // The choice must not move past the end of the list, since no level follows.
    EXPECT_EQ(player().MapPlay.level, last) << "the last level stays chosen";
}

TEST_F(Screens, ALevelThatCannotLoadShowsAWarningWithAWayHome) {
    // Text that does not parse as a level, so the load fails and the error is kept in loadError().
    WriteLevelText("not a level", 0);
    LoadHome(0);
    StepSeconds(1.0);
    ASSERT_TRUE(gm() && gm()->loadError().has_value());
    ASSERT_TRUE(PopupWarning::Exists());
    EXPECT_EQ(TextOf(PopupWarning::Instance()->tmeshWarning), "This level could not be loaded.");
    // The level cannot be played, so Ok has to lead to the home screen and not merely close the
    // warning.
    ASSERT_TRUE(TapIn<PopupWarning>("Ok"));
    Step(3);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Home");
}

// ---- save me -----------------------------------------------------------------------------------

class SaveMe : public Screens {
protected:
    // Gets to the save-me offer. It needs both the third level (index 2) and a video ready at the
    // moment of the catch. Call it with the engine stopped or freshly set up, because the ad
    // service has to be in place before the scene is made.
    void Lose() {
        ads = WithVideo();
        StartCustomLevel(GuardedLevel(), 2);
        GetCaught();
        ASSERT_TRUE(SaveMePopup::Exists());
    }
    // Kept so that a test can end the video or change what is ready after the offer has opened.
    std::shared_ptr<FakeAdService> ads;
};

TEST_F(SaveMe, DoingNothingCountsFiveToZeroThenTheLossStands) {
    Lose();
    SaveMePopup* popup = SaveMePopup::Instance();
    std::vector<std::string> shown;
    // Read after each of six seconds. The first reading is still 5, so the offer lasts six seconds
    // and not five.
    for (int s = 1; s <= 6; ++s) {
        StepSeconds(1.0);
        shown.push_back(TextOf(popup->tmeshTime));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
    Step(2);
    // Both popups appear in the order they opened, and the lose popup comes without any tap.
    EXPECT_EQ(PopupsOpened(), (std::vector<std::string>{"saveme", "lose"}));
    StepSeconds(0.6);
    EXPECT_FALSE(SaveMePopup::Exists());
}

// The face plays its animation "1" once as the offer opens, on real time like the popup, and
// then holds its last pose while the countdown goes on.
TEST_F(SaveMe, TheFacePlaysItsAnimationOnceAsTheOfferOpens) {
    Lose();
    engine::SkeletonAnimation* face = SaveMePopup::Instance()->skeEmoji;
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->CurrentAnimationName(0), "1");
    EXPECT_FALSE(face->GetCurrent(0).loop());
    engine::GameObject* head = face->FindBone("Head");
    // Checked before any further step, while the face is still at the small start of its motion.
    EXPECT_LT(head->transform().localScale().x, 0.5f) << "the face pops up from small";
    engine::Time::SetTimeScale(0.0f);
    StepSeconds(0.5);
    EXPECT_NEAR(head->transform().localScale().x, 1.0f, 0.01f) << "it moves while paused";
    EXPECT_EQ(SaveMePopup::Instance()->time, 5) << "the countdown does not";
    engine::Time::SetTimeScale(1.0f);
    int completions = 0;
    // Added 0.5 s into the animation, which is still early enough to see its one completion.
    face->GetCurrent(0).OnComplete([&completions] { ++completions; });
    // 0.5 + 5.4 = 5.9 s have passed here and 6.1 s after the next wait, so the animation ends at
    // about 6 s, as the countdown does.
    StepSeconds(5.4);
    EXPECT_EQ(completions, 0) << "it lasts as long as the offer";
    StepSeconds(0.2);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(face->GetCurrent(0).IsComplete());
    EXPECT_EQ(face->CurrentAnimationName(0), "1") << "it holds, it does not start again";
}

TEST_F(SaveMe, TheCountdownStandsStillAtTimeScaleZero) {
    Lose();
    engine::Time::SetTimeScale(0.0f);
    // Longer than the whole six-second countdown, so at normal speed the offer would have run out.
    StepSeconds(10.0);
    EXPECT_EQ(SaveMePopup::Instance()->time, 5);
    EXPECT_TRUE(SaveMePopup::Instance()->IsShowed());
}

TEST_F(SaveMe, AcceptingTakesTheVideoPathItWasGiven) {
    // One way the video can go after the player accepts. `end` is null where no video is left to
    // play.
    struct Case {
        const char* what;
        bool videoReady;
        std::function<void(FakeAdService&)> end;
        bool revived;
        bool losePopup;
    };
    const std::vector<Case> cases = {
        {"watched to its end", true, [](FakeAdService& f) { f.FinishVideo(); }, true, false},
        {"closed early", true, [](FakeAdService& f) { f.CloseVideoEarly(); }, false, true},
        {"no video", false, nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a stopped engine and with the trace enabled anew, because
        // PopupsOpened() is read from the trace.
        engine::Engine::Shutdown();
        Trace::Enable();
        Lose();
        // Part of the way into the countdown, which leaves about three seconds for the case
        // without a video.
        StepSeconds(3.0);
        // Changed only now: the offer needed a ready video to open, and the third case takes it
        // away before the tap.
        ads->rewardedReady = c.videoReady;
        ASSERT_TRUE(TapIn<SaveMePopup>("SaveMe"));
        Step();
        if (c.end) {
            ASSERT_EQ(ads->TimesOf("show_rewarded").size(), 1u);
            EXPECT_FALSE(SaveMePopup::Instance()->IsShowed()) << "the offer closes for the video";
            c.end(*ads);
        }
        Step(2);
        // Only a video watched to its end brings the level back to Playing. The other two ways let
        // the loss stand.
        EXPECT_EQ(Status() == GameStatus::Playing, c.revived);
        const auto popups = PopupsOpened();
        EXPECT_EQ(std::count(popups.begin(), popups.end(), "lose") > 0, c.losePopup);
        if (!c.videoReady) {
            EXPECT_TRUE(SaveMePopup::Instance()->IsShowed()) << "the offer still counts under it";
            // 3 s before the tap and 4 s here go past the six seconds of the countdown, so the
            // offer closes by itself and the lose popup stays.
            StepSeconds(4.0);
            EXPECT_FALSE(SaveMePopup::Exists() && SaveMePopup::Instance()->IsShowed());
            EXPECT_TRUE(LosePopup::Instance()->IsShowed());
        }
    }
}

}  // namespace

namespace {

TEST_F(Screens, EscapeOverAFullScreenAdOpensNoPauseThatTheAdWouldLetGo) {
    DesktopAdSettings settings;
    // The ad loads without delay, so it is ready after the few steps below.
    settings.loadSeconds = 0.0f;
    auto service = std::make_shared<DesktopAdService>(settings);
    AdsManager::UseService(service);
    StartCustomLevel(GuardedLevel(), 0);
    Step(3);
    // ShowReward() answers whether a video could be shown, so the test stops here if none was
    // ready.
    ASSERT_TRUE(AdsManager::_this()->ShowReward(RewardSource::HammerBooster, [] {}));
    Step(2);
    ASSERT_TRUE(service->card().has_value());
    engine::Input::QueueKey(engine::Key::Escape, true);
    Step(2);
    // Closing the ad sets the time scale back to 1. A pause opened underneath would then stay on
    // screen while the level ran on, so Escape must open none while the card is up.
    EXPECT_FALSE(PausePopup::Exists());
    service->CloseCard();
    Step(2);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "play goes on after the ad";
}

}  // namespace
