/*
 * Turns a coin total into a rank row, and from it the rank's name or badge path. Load fetches the
 * asset text and hands it to Parse, which refuses a table without rows.
 */
#include "game/progress/rank.hpp"

#include "engine/assets/resources.hpp"
#include "game/world/const.hpp"

namespace {

// The name and sprite getters return references, so their empty answer needs an object that
// outlives the call.
const std::string kNoText;

}  // namespace

const _RankConfig* RankConfig::GetRankByPoints(int points) const {
    const std::size_t count = rankConfigs.size();
    if (count == 0) return nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        // With Points of 100 and 200, a total of 99 gives the first row, 100 already gives the
        // second, and 250 falls through to the last.
        if (rankConfigs[i].Points > points) return &rankConfigs[i];
    }
    return &rankConfigs[count - 1];
}

const std::string& RankConfig::GetRankNameByPoints(int points) const {
    const _RankConfig* row = GetRankByPoints(points);
    return row ? row->rankName : kNoText;
}

const std::string& RankConfig::GetRankSpriteByPoints(int points) const {
    const _RankConfig* row = GetRankByPoints(points);
    return row ? row->sprRank : kNoText;
}

Result<RankConfig> RankConfig::Parse(std::string_view json) {
    RankConfig config;
    std::string error;
    if (!engine::FromJson(json, config, &error)) {
        return Result<RankConfig>::Fail("rank table: " + error);
    }
    // Every lookup falls back on the last row, so a table without rows cannot name any rank.
    if (config.rankConfigs.empty()) return Result<RankConfig>::Fail("rank table has no rows");
    return Result<RankConfig>::Ok(std::move(config));
}

Result<RankConfig> RankConfig::Load() {
    const auto text = engine::Resources::LoadText(Const::rankConfigPath);
    if (!text) {
        return Result<RankConfig>::Fail("rank table: no asset at " +
                                        std::string(Const::rankConfigPath));
    }
    return Parse(*text);
}
