// The hint, driven as a player meets it: caught three times in a row on a level, the lose popup
// offers the level's winning way (for a video when one is ready, free otherwise), and the next
// play dots that way on the floor. The losses in a row live in the preference store beside the
// record, never in it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/ui/text.hpp"
#include "game/play/ghost_path.hpp"
#include "game/progress/level_stats.hpp"
#include "services/ads_manager.hpp"
#include "support/fake_ad_service.hpp"
#include "support/files.hpp"
#include "support/level_fixture.hpp"
#include "support/screen_input.hpp"
#include "ui/popups/result_popups.hpp"
#include "ui/popups/save_me_popup.hpp"

namespace {

using namespace VelPlugins;
using screen_input::FindIn;
using screen_input::TapIn;

constexpr Vector2 kStart{0.0f, 1.0f};
constexpr Vector2 kCoin{2.0f, 1.0f};
constexpr Vector2 kKey{-2.0f, 1.0f};
constexpr Vector2 kGuard{0.0f, 2.3f};
// The second level: before the third, no save-me and no interstitial come between the catch
// and the lose popup.
constexpr int kLevel = 1;

class Hints : public LevelTest {
protected:
    void TearDown() override {
        AdsManager::UseService(nullptr);
        LevelTest::TearDown();
    }
    static MapConfig GuardedLevel() {
        MapConfig config = OpenLevel(kStart, {kCoin}, kKey);
        config.spawnSecurityConfigs.push_back(StandingGuard(kGuard));
        return config;
    }
    // A video ready behind the ad manager (before the scene that makes it).
    std::shared_ptr<FakeAdService> WithVideo() {
        auto ads = std::make_shared<FakeAdService>();
        ads->answerLoads = false;
        ads->rewardedReady = true;
        AdsManager::UseService(ads);
        return ads;
    }
    static bool LosePopupUp() { return LosePopup::Exists() && LosePopup::Instance()->IsShowed(); }
    // The next play of the level as a player starts it: RETRY on the lose popup, HOME and the
    // level again from the win popup, or the level from home.
    void StartPlay(int level = kLevel) {
        if (LosePopupUp()) {
            ASSERT_TRUE(TapIn<LosePopup>("Restart"));
            ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Playing; }, 5.0));
            return;
        }
        if (WinPopup::Exists() && WinPopup::Instance()->IsShowed()) {
            ASSERT_TRUE(TapIn<WinPopup>("Home"));
            Step(3);
        }
        StartCustomLevel(GuardedLevel(), level);
    }
    // One play of the level, caught by its guard, up to the lose popup (the death replay runs
    // first).
    void PlayAndGetCaught(int level = kLevel) {
        StartPlay(level);
        Teleport(kGuard);
        ASSERT_TRUE(StepUntil([] { return hero()->isDie; }, 0.2));
        ASSERT_TRUE(StepUntil(LosePopupUp, 10.0)) << "no lose popup";
        StepSeconds(0.6);
    }
    void PlayAndWin() {
        StartPlay();
        Teleport(kCoin);
        Step(2);
        ASSERT_TRUE(StepUntil([] { return KeyObject() != nullptr; }, 1.0));
        Teleport(kKey);
        ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Win; }, 0.2));
    }
    static bool OfferShown() {
        return LosePopupUp() && LosePopup::Instance()->extraOffer &&
               LosePopup::Instance()->extraOffer->activeInHierarchy();
    }
    static std::string OfferCaption() {
        engine::GameObject* hint = FindIn(*LosePopup::Instance()->extraOffer, "Hint");
        engine::GameObject* caption = hint ? FindIn(*hint, "Caption") : nullptr;
        engine::Text* text = caption ? caption->GetComponent<engine::Text>() : nullptr;
        return text ? text->text() : "<no caption>";
    }
    // The dots the shipped hint of `level` puts down.
    static size_t ShippedDots(int level) {
        auto path = ParseGhostPath(ReadFile(std::filesystem::path(NIGHTSHIFT_SOURCE_DIR) /
                                            "assets" / (GhostPathResource(level) + ".json")));
        EXPECT_TRUE(path) << path.Error();
        return path ? GhostDots(*path, GhostPath::kDotSpacing).size() : 0;
    }
    // The play that follows a hint taken on the lose popup: the level starts again.
    static size_t DotsOfTheNextPlay() {
        EXPECT_TRUE(StepUntil([] { return Status() == GameStatus::Playing; }, 5.0));
        GhostPath* ghost = gm() ? gm()->GetComponent<GhostPath>() : nullptr;
        return ghost ? ghost->dots() : 0;
    }
    static size_t DotsOnTheFloor() { return ObjectsNamed("GhostDot").size(); }
};

TEST_F(Hints, OfferedFromTheThirdLossInARowAndNotAfterAWinInBetween) {
    struct Case {
        const char* name;
        const char* plays;    // 'L' caught, 'W' won
        const char* offered;  // after each 'L': '+' the hint is offered, '-' not
    };
    const Case cases[] = {
        {"three in a row", "LLLL", "--++"},
        {"a win in between starts the count again", "LLWLLL", "----+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelStats{}.Save();
        std::string offered;
        for (const char* p = c.plays; *p; ++p) {
            if (*p == 'W') {
                PlayAndWin();
                continue;
            }
            PlayAndGetCaught();
            offered += OfferShown() ? '+' : '-';
        }
        EXPECT_EQ(offered, c.offered);
    }
    // The offer is in the popup's trace line, free with no ad service behind the game.
    EXPECT_EQ(Trace::Find("popup").back().value("hint", ""), "free");
    EXPECT_EQ(OfferCaption(), "FREE HINT");
    EXPECT_EQ(LevelStats::Load().Get(kLevel + 1).lossesInARow, 0) << "other levels untouched";
}

TEST_F(Hints, TheFreeHintStartsTheLevelAgainWithTheWayDottedForOnePlay) {
    for (int i = 0; i < 3; ++i) PlayAndGetCaught();
    ASSERT_TRUE(OfferShown());
    ASSERT_TRUE(TapIn<LosePopup>("Hint"));
    Step(2);
    EXPECT_EQ(Trace::Find("hint_taken").size(), 1u);
    const size_t dots = DotsOfTheNextPlay();
    EXPECT_EQ(dots, ShippedDots(kLevel)) << "the golden replay's way, dotted";
    EXPECT_GT(dots, 10u);
    EXPECT_EQ(DotsOnTheFloor(), dots);
    EXPECT_FALSE(LevelStats::Load().Get(kLevel).hintNextPlay) << "the play used the grant up";

    // Caught again with the way shown: the fourth loss in a row, and the offer comes again;
    // retrying without it shows no way.
    Teleport(kGuard);
    ASSERT_TRUE(StepUntil(LosePopupUp, 10.0));
    StepSeconds(0.6);
    EXPECT_TRUE(OfferShown());
    EXPECT_EQ(LevelStats::Load().Get(kLevel).lossesInARow, 4);
    ASSERT_TRUE(TapIn<LosePopup>("Restart"));
    EXPECT_EQ(DotsOfTheNextPlay(), 0u);
    EXPECT_EQ(DotsOnTheFloor(), 0u);
}

TEST_F(Hints, ForAVideoOnlyAVideoWatchedToItsEndGivesTheWay) {
    struct Case {
        const char* what;
        std::function<void(FakeAdService&)> watch;  // null: the video went before the tap
        bool granted;
    };
    const std::vector<Case> cases = {
        {"watched to its end", [](FakeAdService& f) { f.FinishVideo(); }, true},
        {"closed early", [](FakeAdService& f) { f.CloseVideoEarly(); }, false},
        {"no video any more", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Engine::Shutdown();
        Trace::Enable();
        LevelStats{}.Save();
        std::shared_ptr<FakeAdService> ads = WithVideo();
        for (int i = 0; i < 3; ++i) PlayAndGetCaught();
        ASSERT_TRUE(OfferShown());
        EXPECT_EQ(LosePopup::Instance()->hintOffer(), HintOffer::ForVideo);
        EXPECT_EQ(OfferCaption(), "GET A HINT");
        ads->rewardedReady = c.watch != nullptr;
        ASSERT_TRUE(TapIn<LosePopup>("Hint"));
        Step(2);
        if (c.watch) {
            ASSERT_EQ(ads->TimesOf("show_rewarded").size(), 1u);
            EXPECT_EQ(AdsManager::_this()->rewardRequest, RewardSource::Hint);
            c.watch(*ads);
            Step(2);
        } else {
            EXPECT_TRUE(ads->TimesOf("show_rewarded").empty());
            ASSERT_TRUE(PopupWarning::Exists());
            EXPECT_EQ(PopupWarning::Instance()->tmeshWarning->text(), kNoVideoWarning);
            ASSERT_TRUE(TapIn<PopupWarning>("Ok"));
            StepSeconds(0.6);
        }
        EXPECT_EQ(Trace::Find("hint_taken").size(), c.granted ? 1u : 0u);
        if (c.granted) {
            EXPECT_EQ(DotsOfTheNextPlay(), ShippedDots(kLevel));
            continue;
        }
        EXPECT_TRUE(OfferShown()) << "the popup stays with its offer";
        ASSERT_TRUE(TapIn<LosePopup>("Restart"));
        Step(2);
        EXPECT_EQ(DotsOfTheNextPlay(), 0u);
    }
}

TEST_F(Hints, TheCountSurvivesARestartInThePreferenceStoreBesideTheRecord) {
    PlayAndGetCaught();
    PlayAndGetCaught();
    // The game closes and starts again on the same data folder.
    engine::Engine::Shutdown();
    PlayerData::Instance.reset();
    engine::PlayerPrefs::Close();
    ASSERT_TRUE(engine::PlayerPrefs::Open(folder / "data"));
    Trace::Enable();
    RegisterScenes();
    EXPECT_EQ(LevelStats::Load().Get(kLevel).lossesInARow, 2);
    PlayAndGetCaught();
    EXPECT_TRUE(OfferShown()) << "the third loss in a row, across the restart";

    const std::string record = engine::PlayerPrefs::GetString(Const::Player_Data);
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record.find("losses"), std::string::npos) << "the record's stored form is fixed";
    PlayerData read;
    std::string error;
    EXPECT_TRUE(PlayerData::Parse(record, read, &error)) << error;
    const std::string stored = engine::PlayerPrefs::GetString(std::string(LevelStats::kKey));
    EXPECT_NE(stored.find("\"lossesInARow\":3"), std::string::npos) << stored;
}

TEST_F(Hints, ALossSavedByAVideoDoesNotCountAndOneThatStandsCountsOnce) {
    constexpr int kSaveMeLevel = 2;  // save-me is offered from the third level
    struct Case {
        const char* what;
        bool watch;
        int losses;
    };
    for (const Case c : {Case{"the countdown runs out", false, 1}, Case{"revived", true, 0}}) {
        SCOPED_TRACE(c.what);
        engine::Engine::Shutdown();
        Trace::Enable();
        LevelStats{}.Save();
        std::shared_ptr<FakeAdService> ads = WithVideo();
        StartCustomLevel(GuardedLevel(), kSaveMeLevel);
        Teleport(kGuard);
        ASSERT_TRUE(StepUntil([] { return SaveMePopup::Exists(); }, 10.0));
        if (c.watch) {
            StepSeconds(1.0);
            ASSERT_TRUE(TapIn<SaveMePopup>("SaveMe"));
            Step(2);
            ads->FinishVideo();
            Step(2);
            ASSERT_EQ(Status(), GameStatus::Playing);
        } else {
            ASSERT_TRUE(StepUntil(LosePopupUp, 8.0));
        }
        StepSeconds(0.6);
        EXPECT_EQ(LevelStats::Load().Get(kSaveMeLevel).lossesInARow, c.losses);
    }
}

}  // namespace
