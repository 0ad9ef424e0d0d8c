// Losses in a row, best times and the hint, kept beside the player record.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/progress/level_stats.hpp"
#include "support/level_fixture.hpp"

namespace {

// A run of results on one level: 'L' a loss, 'W' a win.
struct RunCase {
    // Becomes the end of the test's name through the lambda given to INSTANTIATE_TEST_SUITE_P, so
    // it must be unique and hold no spaces or punctuation.
    const char* name;
    const char* results;
    bool videoReady;
    HintOffer offer;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RunCase;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelStatsHint : public ::testing::TestWithParam<RunCase> {};

TEST_P(LevelStatsHint, IsOfferedAfterTheThirdLossInARowOnly) {
    const RunCase& c = GetParam();
    LevelStats stats;
    // Walks the text up to its closing null character. Each result goes to level 4, which leaves
    // level 5 free to show that levels are counted apart.
    for (const char* r = c.results; *r; ++r) {
        if (*r == 'L') stats.RecordLoss(4);
        if (*r == 'W') stats.RecordWin(4, 30.0);
    }
    // LLWL counts 1, 2, back to 0, then 1, so nothing is offered; LLWLLL ends at 3 and LLLL at 4,
    // and both get an offer. Whether a video is ready decides between ForVideo and Free.
    EXPECT_EQ(stats.OfferAfterLoss(4, c.videoReady), c.offer);
    EXPECT_EQ(stats.OfferAfterLoss(5, c.videoReady), HintOffer::None) << "other levels untouched";
}

INSTANTIATE_TEST_SUITE_P(
    LevelStats, LevelStatsHint,
    ::testing::Values(RunCase{"TwoLosses", "LL", false, HintOffer::None},
                      RunCase{"ThirdLossFreeWithoutVideo", "LLL", false, HintOffer::Free},
                      RunCase{"ThirdLossForAVideoWhenReady", "LLL", true, HintOffer::ForVideo},
                      RunCase{"AWinInBetweenStartsAgain", "LLWL", false, HintOffer::None},
                      RunCase{"AWinInBetweenThenThree", "LLWLLL", false, HintOffer::Free},
                      RunCase{"AWinAfterThreeEndsTheOffer", "LLLW", false, HintOffer::None},
                      RunCase{"FourthLossStillOffers", "LLLL", true, HintOffer::ForVideo}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelStats, KeepsTheFastestWinAndUsesAHintOnce) {
    LevelStats stats;
    EXPECT_FALSE(stats.BestSeconds(2));
    stats.RecordWin(2, 41.25);
    stats.RecordWin(2, 55.0);
    ASSERT_TRUE(stats.BestSeconds(2));
    EXPECT_DOUBLE_EQ(*stats.BestSeconds(2), 41.25);
    stats.RecordWin(2, 39.5);
    EXPECT_DOUBLE_EQ(*stats.BestSeconds(2), 39.5);

    EXPECT_FALSE(stats.TakeHint(2));
    stats.GrantHint(2);
    EXPECT_TRUE(stats.TakeHint(2)) << "the next play shows the path";
    EXPECT_FALSE(stats.TakeHint(2)) << "and only that play";
}

TEST(LevelStats, ReadsBackWhatItWritesAndKeepsWhatItCanOfABadEntry) {
    LevelStats stats;
    // Three levels, each filling a different member (losses, best time, hint), so the round trip
    // below covers all of them.
    stats.RecordLoss(0);
    stats.RecordWin(7, 63.5);
    stats.GrantHint(3);
    const LevelStats back = LevelStats::Parse(stats.ToJsonText());
    EXPECT_EQ(back.all(), stats.all());

    std::vector<std::string> warnings;
    // Entry 0 is good. The other four give one warning each: a negative count, a key that is no
    // number, an entry that is no object and a hint that is no boolean.
    const LevelStats partly = LevelStats::Parse(
        R"({"0": {"lossesInARow": 2, "bestTimeMs": 41000},
            "1": {"lossesInARow": -3, "bestTimeMs": 12000},
            "x": {"lossesInARow": 1},
            "2": "nonsense",
            "3": {"hintNextPlay": "yes", "lossesInARow": 1}})",
        &warnings);
    EXPECT_EQ(partly.Get(0), (LevelStat{2, 41000, false}));
    EXPECT_EQ(partly.Get(1), (LevelStat{0, 12000, false}))
        << "the good member of a bad entry stays";
    EXPECT_EQ(partly.Get(3), (LevelStat{1, 0, false}));
    // An entry that is no object is left out altogether, whereas one with a bad member stays, with
    // that member at its default.
    EXPECT_EQ(partly.all().count(2), 0u);
    ASSERT_EQ(warnings.size(), 4u);
    EXPECT_NE(warnings[0].find("lossesInARow"), std::string::npos) << warnings[0];

    warnings.clear();
    EXPECT_TRUE(LevelStats::Parse("not json", &warnings).all().empty());
    EXPECT_EQ(warnings.size(), 1u);
}

struct SummaryCase {
    int32_t coins;
    std::optional<double> best;
    const char* text;
};

TEST(LevelStats, LevelListSummaryShowsCoinsAndBestTime) {
    // Seconds are rounded up before they are split into minutes: 61.2 becomes 62, shown as 1:02,
    // and 59.999 becomes 60, shown as 1:00.
    const SummaryCase cases[] = {
        {1300, 42.0, "1,300 coins, best 0:42"}, {800, std::nullopt, "800 coins"},
        {100, 61.2, "100 coins, best 1:02"},    {1234567, 59.999, "1,234,567 coins, best 1:00"},
        {0, 0.5, "0 coins, best 0:01"},
    };
    for (const SummaryCase& c : cases) {
        EXPECT_EQ(LevelListSummary(c.coins, c.best), c.text);
    }
}

// ---- in a level ------------------------------------------------------------------------------

class LevelStatsPlay : public LevelTest {};

TEST_F(LevelStatsPlay, ALossIsCountedBesideTheRecordNeverInIt) {
    const MapConfig config = OpenLevel({0.0f, 1.0f}, {{2.0f, 1.0f}, {3.5f, 2.0f}}, {-2.0f, 1.0f});
    for (int play = 1; play <= 3; ++play) {
        StartCustomLevel(config, 4);
        gm()->EndLevel(GameStatus::Lose);
        // Load is called anew in each round, so the count has to be in storage by the time
        // EndLevel returns.
        EXPECT_EQ(LevelStats::Load().Get(4).lossesInARow, play);
    }
    EXPECT_EQ(LevelStats::Load().OfferAfterLoss(4, false), HintOffer::Free);
    const std::string record = engine::PlayerPrefs::GetString(Const::Player_Data);
    EXPECT_EQ(record.find("losses"), std::string::npos) << "the record's stored form is fixed";
    EXPECT_EQ(record.find("bestTime"), std::string::npos);
}

TEST_F(LevelStatsPlay, AWinEndsTheRowAndKeepsTheTimeFromTheStartOfPlay) {
    const Vector2 coin{2.0f, 1.0f};
    const Vector2 key{-2.0f, 1.0f};
    StartCustomLevel(OpenLevel({0.0f, 1.0f}, {coin}, key), 1);
    // Puts the row at 1 first; without this loss the 0 checked after the win would hold anyway.
    gm()->EndLevel(GameStatus::Lose);
    StartCustomLevel(OpenLevel({0.0f, 1.0f}, {coin}, key), 1);
    StepSeconds(2.0);
    Teleport(coin);
    Step(2);
    // The key appears after the level's only coin is taken, so the player can't be sent to it
    // before this wait ends.
    ASSERT_TRUE(StepUntil([] { return KeyObject() != nullptr; }, 1.0));
    Teleport(key);
    ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Win; }, 0.2));
    const LevelStat stat = LevelStats::Load().Get(1);
    EXPECT_EQ(stat.lossesInARow, 0);
    // The time is in milliseconds, and the 100 either way accepts 2200 to 2400. The play that was
    // lost before adds nothing to it.
    EXPECT_NEAR(stat.bestTimeMs, 2000 + 300, 100) << "two seconds waiting, the key's 0.3 s";
}

}  // namespace
