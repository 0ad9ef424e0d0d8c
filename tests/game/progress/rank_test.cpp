/*
 * Checks how a points total is turned into a rank row with its name and badge, and which rank
 * tables are refused. The lookup tests build small tables in memory through a helper, so their
 * thresholds are known numbers, while the loading tests go through the engine's shared resource
 * roots. A fixture saves those roots before a test and restores them after it, so a test may point
 * them at the shipped assets or at a scratch folder without affecting the next one.
 */
#include "game/progress/rank.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/resources.hpp"

namespace {

// Rows keep the order of the arguments and are numbered from 1, while the rank value counts from
// 0. Table({1000, 5000, 20000}) gives "row1" to "row3" with ranks 0 to 2 and badges "Image/Rank/1"
// to "Image/Rank/3".
RankConfig Table(std::initializer_list<int> thresholds) {
    RankConfig table;
    int row = 1;
    for (int points : thresholds) {
        table.rankConfigs.push_back({static_cast<Rank>(row - 1), "row" + std::to_string(row),
                                     points, "Image/Rank/" + std::to_string(row)});
        ++row;
    }
    return table;
}

// A row's points are the first total that no longer belongs to it: 999 is still row1, 1000 is
// already row2. The last row has no upper end, so 20000 and INT_MAX both stay in row3, and
// negative totals fall into row1.
TEST(ProgressRank, PicksTheFirstRowAboveTheTotal) {
    const RankConfig table = Table({1000, 5000, 20000});
    struct Case {
        int points;
        // The digit is cut out again for the badge check: "row2" plus 3 characters leaves "2", so
        // the expected badge is "Image/Rank/2".
        const char* row;
    };
    const Case cases[] = {
        {INT_MIN, "row1"}, {-1, "row1"},      {0, "row1"},       {999, "row1"},
        {1000, "row2"},    {4999, "row2"},    {5000, "row3"},    {19999, "row3"},
        {20000, "row3"},   {1000000, "row3"}, {INT_MAX, "row3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.GetRankNameByPoints(c.points), c.row) << c.points << " points";
        // The badge follows the same row.
        EXPECT_EQ(table.GetRankSpriteByPoints(c.points), std::string("Image/Rank/") + (c.row + 3))
            << c.points << " points";
    }
}

TEST(ProgressRank, OneRowServesEveryTotal) {
    const RankConfig table = Table({500});
    for (int points : {INT_MIN, 0, 499, 500, 501, INT_MAX}) {
        EXPECT_EQ(table.GetRankNameByPoints(points), "row1") << points;
    }
}

TEST(ProgressRank, AnEmptyTableNamesNothingAndDoesNotCrash) {
    const RankConfig empty;
    // The row lookup answers with a null pointer here, so a caller must check it before reading a
    // row. The name and badge lookups turn the same case into an empty string.
    EXPECT_EQ(empty.GetRankByPoints(100), nullptr);
    EXPECT_EQ(empty.GetRankNameByPoints(100), "");
    EXPECT_EQ(empty.GetRankSpriteByPoints(100), "");
}

TEST(ProgressRank, RefusesTablesItCannotUse) {
    struct Case {
        const char* name;
        const char* json;
        const char* reasonContains;
    };
    const Case cases[] = {
        {"empty text", "", "rank table"},
        {"not JSON", "star1 = 1000", "rank table"},
        {"no rows", R"({"rankConfigs": []})", "no rows"},
        {"no list at all", "{}", "no rows"},
        {"rows not a list", R"({"rankConfigs": {"Points": 5}})", "rankConfigs"},
        {"threshold as text", R"({"rankConfigs": [{"Points": "1000"}]})", "Points"},
    };
    for (const Case& c : cases) {
        const auto result = RankConfig::Parse(c.json);
        ASSERT_FALSE(result.IsOk()) << c.name;
        EXPECT_NE(result.Error().find(c.reasonContains), std::string::npos)
            << c.name << ": " << result.Error();
    }
}

// Points the resource folders at the given roots for one test, and back afterwards.
class ProgressRankAsset : public ::testing::Test {
protected:
    // The roots outlive a single test, so they are taken before the test body changes them.
    void SetUp() override { _saved = engine::Resources::roots(); }
    void TearDown() override {
        engine::Resources::SetRoots(_saved);
        if (!_scratch.empty()) std::filesystem::remove_all(_scratch);
    }
    // An empty asset folder of this test's own.
    std::filesystem::path Scratch() {
        // The process id keeps test processes running side by side out of each other's folder. The
        // path goes into the member first, so TearDown removes the folder even when a later step
        // fails.
        _scratch = std::filesystem::temp_directory_path() /
                   ("nightshift_rank_" + std::to_string(::getpid()));
        std::filesystem::remove_all(_scratch);
        std::filesystem::create_directories(_scratch / "Config");
        return _scratch;
    }

private:
    std::vector<std::filesystem::path> _saved;
    std::filesystem::path _scratch;
};

TEST_F(ProgressRankAsset, ShippedTableClimbsOverTheLevels) {
    engine::Resources::SetRoots({std::filesystem::path(NIGHTSHIFT_SOURCE_DIR) / "assets"});
    const auto table = RankConfig::Load();
    ASSERT_TRUE(table.IsOk()) << table.Error();

    ASSERT_EQ(table->rankConfigs.size(), 5u);
    for (std::size_t i = 0; i < table->rankConfigs.size(); ++i) {
        const _RankConfig& row = table->rankConfigs[i];
        // A row's rank value must equal its place in the list, so the rows can't be reordered
        // without the enum.
        EXPECT_EQ(static_cast<std::size_t>(row.rank), i);
        EXPECT_FALSE(row.rankName.empty()) << "row " << i;
        EXPECT_FALSE(row.sprRank.empty()) << "row " << i;
        if (i > 0) {
            EXPECT_GT(row.Points, table->rankConfigs[i - 1].Points) << "row " << i;
        }
    }
    // A new player starts at the first rank; about ten levels of coins reach the last.
    EXPECT_EQ(table->GetRankByPoints(0)->rank, Rank::star1);
    EXPECT_EQ(table->GetRankByPoints(15000)->rank, Rank::star5);
    // One level of 8 to 20 coins (at most 2000 points) never skips a rank: every rank but the
    // open-ended last one is at least that wide.
    const auto& rows = table->rankConfigs;
    // Stopping at i + 1 < size leaves out the last row. The first width counts from 0: thresholds
    // 2000 and 4500 would give widths 2000 and 2500.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        const int width = rows[i].Points - (i > 0 ? rows[i - 1].Points : 0);
        EXPECT_GE(width, 2000) << rows[i].rankName << " is narrower than one level";
    }
}

TEST_F(ProgressRankAsset, AMissingOrEmptyAssetIsAnError) {
    const std::filesystem::path root = Scratch();
    engine::Resources::SetRoots({root});
    const auto missing = RankConfig::Load();
    ASSERT_FALSE(missing.IsOk());
    EXPECT_NE(missing.Error().find("Config/RankConfig"), std::string::npos) << missing.Error();

    // The unnamed stream closes at the end of this statement, so the file is fully written before
    // the next Load. That Load must report the empty list, not repeat the earlier failure.
    std::ofstream(root / "Config" / "RankConfig.json") << R"({"rankConfigs": []})";
    const auto empty = RankConfig::Load();
    ASSERT_FALSE(empty.IsOk());
    EXPECT_NE(empty.Error().find("no rows"), std::string::npos) << empty.Error();
}

}  // namespace
