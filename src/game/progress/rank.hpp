// The rank table: the player's rank name (and badge picture) chosen by the coin total. The table
// is the asset at Const::rankConfigPath; its rows go in ascending order of Points.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "engine/prefs/json_fields.hpp"

enum class Rank : std::int32_t {
    star1 = 0,
    star2 = 1,
    star3 = 2,
    star4 = 3,
    star5 = 4,
};

// One row. A coin total below Points belongs to this row, unless an earlier row took it.
struct _RankConfig {
    Rank rank = Rank::star1;
    std::string rankName;
    std::int32_t Points = 0;
    std::string sprRank;  // resource path of the badge picture
};
ENGINE_JSON_FIELDS(_RankConfig, rank, rankName, Points, sprRank)

struct RankConfig {
    std::vector<_RankConfig> rankConfigs;

    // The first row, in list order, whose Points is strictly above `points`; the last row when
    // none is. nullptr only for an empty table, which Parse never gives.
    const _RankConfig* GetRankByPoints(int points) const;
    // rankName / sprRank of that row; empty text for an empty table.
    const std::string& GetRankNameByPoints(int points) const;
    const std::string& GetRankSpriteByPoints(int points) const;

    // Reads the table from its JSON text. Fails with a message for text that is not JSON, of the
    // wrong shape, or without any row. Never throws.
    static Result<RankConfig> Parse(std::string_view json);
    // Loads and parses the table asset at Const::rankConfigPath. Fails with a message when the
    // asset is missing or Parse refuses it.
    static Result<RankConfig> Load();
};
ENGINE_JSON_FIELDS(RankConfig, rankConfigs)
