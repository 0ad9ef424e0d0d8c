#include "game/progress/rank.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>

#include "game/world/const.hpp"

namespace {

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

TEST(ProgressRank, PicksTheFirstRowAboveTheTotal) {
    const RankConfig table = Table({1000, 5000, 20000});
    struct Case {
        int points;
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

TEST(ProgressRank, ShippedTableClimbsOverTheLevels) {
    const std::string path = std::string(NIGHTSHIFT_SOURCE_DIR) + "/assets/" +
                             std::string(Const::rankConfigPath) + ".json";
    std::ifstream file(path);
    ASSERT_TRUE(file) << "missing " << path;
    std::stringstream text;
    text << file.rdbuf();
    const auto table = RankConfig::Parse(text.str());
    ASSERT_TRUE(table.IsOk()) << table.Error();

    ASSERT_EQ(table->rankConfigs.size(), 5u);
    for (std::size_t i = 0; i < table->rankConfigs.size(); ++i) {
        const _RankConfig& row = table->rankConfigs[i];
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
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        const int width = rows[i].Points - (i > 0 ? rows[i - 1].Points : 0);
        EXPECT_GE(width, 2000) << rows[i].rankName << " is narrower than one level";
    }
}

}  // namespace
