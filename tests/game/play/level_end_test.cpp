// How a level play ends: the record of a win, which popup a loss opens, and the revival.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "game/world/pooling.hpp"
#include "services/ads_manager.hpp"
#include "support/fake_ad_service.hpp"
#include "support/screen_input.hpp"
#include "support/level_fixture.hpp"
#include "ui/screens/game_play_ui_manager.hpp"

namespace {

constexpr Vector2 kStart{0.0f, 1.0f};
constexpr Vector2 kCoin{2.0f, 1.0f};
constexpr Vector2 kKey{-2.0f, 1.0f};
constexpr Vector2 kGuard{0.0f, 2.3f};
constexpr Vector2 kFarCoin{3.5f, 2.0f};  // left untaken, so no key appears

class LevelEnd : public LevelTest {
protected:
    // One coin and the key near the start, and a standing guard above it.
    static MapConfig SmallLevel() {
        MapConfig config = OpenLevel(kStart, {kCoin}, kKey);
        config.spawnSecurityConfigs.push_back(StandingGuard(kGuard));
        return config;
    }
    // A level that cannot be won in a hurry: a far coin keeps the key away.
    static MapConfig GuardedLevel() {
        MapConfig config = OpenLevel(kStart, {kCoin, kFarCoin}, kKey);
        config.spawnSecurityConfigs.push_back(StandingGuard(kGuard));
        return config;
    }

    static void TouchAt(Vector2 at) {
        Teleport(at);
        Step(2);
    }
    static void Win() {
        TouchAt(kCoin);
        ASSERT_TRUE(StepUntil([] { return KeyObject() != nullptr; }, 1.0));
        Teleport(kKey);
        ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Win; }, 0.2));
    }
    // Caught by the guard, then the 2 s of dying up to the loss.
    static void GetCaught() {
        Teleport(kGuard);
        ASSERT_TRUE(StepUntil([] { return hero()->isDie; }, 0.2)) << "the guard did not catch";
        // (2 s of dying, then the replay of the last seconds at half speed)
        ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Lose; }, 12.0));
    }
    static std::vector<nlohmann::json> Analytics(const std::string& name) {
        std::vector<nlohmann::json> out;
        for (auto& line : Trace::Find("analytics")) {
            if (line.value("name", "") == name) out.push_back(line);
        }
        return out;
    }
    static PlayerData StoredRecord() {
        PlayerData stored;
        EXPECT_TRUE(PlayerData::Parse(engine::PlayerPrefs::GetString(Const::Player_Data), stored));
        return stored;
    }
};

// ---- winning ----------------------------------------------------------------------------------

struct WinCase {
    const char* name;
    int level;
    std::vector<PlayerMap> wonBefore;
    std::vector<PlayerMap> wonAfter;
};

// Names the case in failure messages.
void PrintTo(const WinCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelEndWin : public LevelEnd, public ::testing::WithParamInterface<WinCase> {};

TEST_P(LevelEndWin, RecordsAFirstWinOnlyAndSavesEveryWin) {
    const WinCase& c = GetParam();
    PlayerData before;
    before.SetCoin(1000);
    before.playerMap = c.wonBefore;
    StorePlayerRecord(before);
    StartCustomLevel(SmallLevel(), c.level);
    const size_t savesBefore = Trace::Find("save").size();
    Win();

    EXPECT_EQ(player().playerMap, c.wonAfter);
    EXPECT_EQ(Trace::Find("save").size(), savesBefore + 1) << "a win saves, first or not";
    const PlayerData stored = StoredRecord();
    EXPECT_EQ(stored.playerMap, c.wonAfter);
    EXPECT_EQ(stored.coin(), 1100) << "the saved total has this level's coin";

    const auto wins = Analytics("level_win");
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_EQ(wins[0]["params"]["level"], std::to_string(c.level));
    EXPECT_EQ(PopupsOpened(), std::vector<std::string>{"win"});
    EXPECT_FALSE(KeyObject()->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    LevelEnd, LevelEndWin,
    ::testing::Values(WinCase{"FirstWinOfTheFirstLevel", 0, {}, {{0, 100}}},
                      WinCase{"FirstWinAfterThree",
                              3,
                              {{0, 500}, {1, 700}, {2, 300}},
                              {{0, 500}, {1, 700}, {2, 300}, {3, 100}}},
                      WinCase{"SecondWinKeepsTheFirstCoins", 0, {{0, 500}}, {{0, 500}}},
                      WinCase{"SecondWinOfAnEarlierLevel",
                              1,
                              {{0, 500}, {1, 700}, {2, 300}},
                              {{0, 500}, {1, 700}, {2, 300}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelEnd, AWinStopsTheClock) {
    StartCustomLevel(SmallLevel());
    Win();
    const size_t shown = ClockShown().size();
    StepSeconds(2.0);  // the result leads elsewhere after 2.5 s
    EXPECT_EQ(ClockShown().size(), shown);
    EXPECT_EQ(Trace::Find("end_level").size(), 1u) << "the clock adds no loss";
}

// ---- losing -----------------------------------------------------------------------------------

struct LoseCase {
    int level;
    bool asksForAVideo;
};

// Names the case in failure messages.
void PrintTo(const LoseCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

class LevelEndLose : public LevelEnd, public ::testing::WithParamInterface<LoseCase> {};

TEST_P(LevelEndLose, OpensTheLosePopupWhenNoVideoIsReady) {
    const LoseCase& c = GetParam();
    StartCustomLevel(GuardedLevel(), c.level);
    GetCaught();
    EXPECT_EQ(PopupsOpened(), std::vector<std::string>{"lose"});
    EXPECT_EQ(gm()->heroRevineRequestTime, 0) << "no save-me offer was made";
    const auto loses = Analytics("level_lose");
    ASSERT_EQ(loses.size(), 1u);
    EXPECT_EQ(loses[0]["params"]["level"], std::to_string(c.level));
    EXPECT_EQ(Analytics("ad_reward_call").size(), c.asksForAVideo ? 1u : 0u)
        << "the ad manager is asked only from the third level on";
    EXPECT_TRUE(AdsManager::_this()->bannerVisible()) << "the banner shows once the level ends";
}

INSTANTIATE_TEST_SUITE_P(LevelEnd, LevelEndLose,
                         ::testing::Values(LoseCase{0, false}, LoseCase{1, false},
                                           LoseCase{2, true}, LoseCase{5, true}),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

TEST_F(LevelEnd, ALossLeadsToAFreshPlayOfTheSameLevel) {
    StartCustomLevel(GuardedLevel(), 1);
    TouchAt(kCoin);
    GetCaught();
    // A handle, not the pointer: the new controller may well be built at the old one's address.
    engine::Handle<GamePlayManager> lost(gm());
    ASSERT_EQ(Pooling::Instance()->CountOf(PoolingType::fxVaCham), 1u);
    const int total = player().coin();
    StepSeconds(0.6);  // the lose popup has come up
    ASSERT_TRUE(screen_input::TapIn<VelPlugins::LosePopup>("Restart"));

    ASSERT_TRUE(StepUntil([lost] { return gm() != nullptr && !lost; }, 5.0))
        << "the lost level is left for a new play";
    EXPECT_EQ(Status(), GameStatus::Prepair) << "a fresh controller starts at Prepair";
    ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Playing; }, 2.0));
    EXPECT_EQ(player().MapPlay.level, 1) << "the same level again";
    EXPECT_EQ(hero()->coinTakeCurrentLevel, 0);
    EXPECT_EQ(player().coin(), total) << "the lost level's coins stay in the total in memory";
    EXPECT_EQ(Coins().size(), 2u) << "every coin is back";
    EXPECT_EQ(Pooling::Instance()->CountOf(PoolingType::fxVaCham), 0u)
        << "each play starts with an empty pool";
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    StepSeconds(1.5);
    EXPECT_EQ(ClockShown().back(), 239) << "the clock starts again from 240";
}

// ---- reviving ---------------------------------------------------------------------------------

// With no ad service no video is ever ready, so the save-me popup never opens. These tests stand
// in for it: after the loss they stop the controller's own way out of the lost level (the lose
// popup's path, which the save-me popup would not have taken), count the offer as made, and call
// RevineHero as the save-me reward does.
class LevelRevive : public LevelEnd {
protected:
    void LoseAndRevive() {
        StartCustomLevel(GuardedLevel(), 2);
        TouchAt(kCoin);
        GetCaught();
        gm()->StopAllRoutines();
        gm()->heroRevineRequestTime = 1;
        clockAtLoss = gm()->timeInGame;
        shownAtLoss = ClockShown().size();
        Teleport({3.0f, -0.2f});  // caught far from the start
        gm()->RevineHero();
    }
    int clockAtLoss = 0;
    size_t shownAtLoss = 0;
};

TEST_F(LevelRevive, PutsTheHeroBackAtTheStartAliveAndPlaying) {
    LoseAndRevive();
    EXPECT_EQ(Status(), GameStatus::Playing);
    EXPECT_FALSE(hero()->isDie);
    EXPECT_EQ(HeroPos().x, kStart.x);
    EXPECT_EQ(HeroPos().y, kStart.y);
    EXPECT_EQ(hero()->currentAnimation(), Const::AnimationHeroIdle);
    EXPECT_FALSE(AdsManager::_this()->bannerVisible());
    EXPECT_EQ(hero()->coinTakeCurrentLevel, 100) << "coins taken stay taken";

    Press(engine::Key::Right);
    Step();
    EXPECT_GT(hero()->speedHorizon.x, 0.0f) << "directions are taken again";
}

TEST_F(LevelRevive, TheClockNoLongerCounts) {
    LoseAndRevive();
    StepSeconds(250.0);
    EXPECT_EQ(gm()->timeInGame, clockAtLoss);
    EXPECT_EQ(ClockShown().size(), shownAtLoss);
    EXPECT_EQ(Status(), GameStatus::Playing) << "only the key or a guard can end it now";
    EXPECT_EQ(Trace::Find("end_level").size(), 1u);
}

TEST_F(LevelRevive, ASecondLossOpensTheLosePopup) {
    LoseAndRevive();
    StepSeconds(1.1);  // past the second of grace
    GetCaught();
    EXPECT_EQ(PopupsOpened(), (std::vector<std::string>{"lose", "lose"}));
    EXPECT_EQ(Analytics("level_lose").size(), 2u);
    EXPECT_EQ(Analytics("ad_reward_call").size(), 1u) << "an offer was made; none is asked again";
}

TEST_F(LevelRevive, AWinAfterARevivalCounts) {
    LoseAndRevive();
    StepSeconds(1.1);
    TouchAt(kFarCoin);
    ASSERT_TRUE(StepUntil([] { return KeyObject() != nullptr; }, 1.0));
    Teleport(kKey);
    ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Win; }, 0.2));
    EXPECT_EQ(player().playerMap, (std::vector<PlayerMap>{{2, 200}}));
}

struct GraceCase {
    const char* name;
    Vector2 touched;
    bool kills;  // what the same touch does once the second is over
};

// Names the case in failure messages.
void PrintTo(const GraceCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelReviveGrace : public LevelRevive, public ::testing::WithParamInterface<GraceCase> {};

TEST_P(LevelReviveGrace, TouchesInTheSecondAfterARevivalDoNothing) {
    LoseAndRevive();
    EXPECT_FALSE(hero()->GetComponent<engine::Collider>()->enabled());
    Teleport(GetParam().touched);
    StepSeconds(0.8);
    EXPECT_FALSE(hero()->isDie);
    EXPECT_EQ(Status(), GameStatus::Playing);
    EXPECT_EQ(hero()->coinTakeCurrentLevel, 100);
    Teleport(kStart);  // away before the collider comes back
    StepSeconds(0.4);
    EXPECT_TRUE(hero()->GetComponent<engine::Collider>()->enabled());

    TouchAt(GetParam().touched);  // a second later the same touch acts
    EXPECT_EQ(hero()->isDie, GetParam().kills);
    EXPECT_EQ(hero()->coinTakeCurrentLevel, GetParam().kills ? 100 : 200);
}

INSTANTIATE_TEST_SUITE_P(LevelRevive, LevelReviveGrace,
                         ::testing::Values(GraceCase{"Guard", kGuard, true},
                                           GraceCase{"Coin", kFarCoin, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the save-me offer, with a rewarded video ready ------------------------------------------

class LevelWithVideo : public LevelEnd {
protected:
    void SetUp() override {
        LevelEnd::SetUp();
        ads = std::make_shared<FakeAdService>();
        ads->answerLoads = false;
        ads->rewardedReady = true;
        AdsManager::UseService(ads);
    }
    void TearDown() override {
        AdsManager::UseService(nullptr);
        LevelEnd::TearDown();
    }
    std::shared_ptr<FakeAdService> ads;
};

class LevelSaveMe : public LevelWithVideo, public ::testing::WithParamInterface<LoseCase> {};

TEST_P(LevelSaveMe, OfferedFromTheThirdLevelOnOncePerPlay) {
    const LoseCase& c = GetParam();
    StartCustomLevel(GuardedLevel(), c.level);
    GetCaught();
    if (!c.asksForAVideo) {
        EXPECT_EQ(PopupsOpened(), std::vector<std::string>{"lose"})
            << "never offered on the first two levels, even with a video ready";
        EXPECT_EQ(Analytics("ad_reward_call").size(), 0u);
        return;
    }
    EXPECT_EQ(PopupsOpened(), std::vector<std::string>{"saveme"});
    EXPECT_EQ(gm()->heroRevineRequestTime, 1);
    // The countdown running out ends the level again: now the lose popup, and a second loss
    // event.
    gm()->EndLevel(GameStatus::Lose);
    EXPECT_EQ(PopupsOpened(), (std::vector<std::string>{"saveme", "lose"}));
    EXPECT_EQ(Analytics("level_lose").size(), 2u);
}

TEST_F(LevelWithVideo, AfterARevivalASecondLossOpensTheLosePopup) {
    StartCustomLevel(GuardedLevel(), 2);
    GetCaught();
    ASSERT_EQ(PopupsOpened(), std::vector<std::string>{"saveme"});
    gm()->RevineHero();
    StepSeconds(1.1);  // past the second of grace
    GetCaught();
    EXPECT_EQ(PopupsOpened(), (std::vector<std::string>{"saveme", "lose"}));
}

INSTANTIATE_TEST_SUITE_P(LevelEnd, LevelSaveMe,
                         ::testing::Values(LoseCase{0, false}, LoseCase{1, false},
                                           LoseCase{2, true}, LoseCase{5, true}),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

}  // namespace
