/*
 * Copies a parsed level into the MapConfig the game reads, keeping the order of coins, threats and
 * route points.
 */
#include "level_record.hpp"

namespace levelc {
namespace {

Vector2 ToVector2(Vec2 v) {
    return {v.x, v.y};
}

}  // namespace

std::string SpriteMapPath(int levelIndex) {
    return "Maps/level" + std::to_string(levelIndex);
}

MapConfig BuildMapConfig(const LevelSource& level, int levelIndex) {
    MapConfig config;
    config.spriteMap = SpriteMapPath(levelIndex);
    config.map = levelIndex;
    config.level = levelIndex;
    config.heroStartPos = ToVector2(level.hero.pos);
    config.keyPos = ToVector2(level.key.pos);
    int n = 0;
    for (const Placed& coin : level.coins) {
        // Numbers start at 1 and follow the list, so the names are coin1, coin2 and so on.
        config.spawnCoinConfigs.emplace_back(CoinType::coin1, "coin" + std::to_string(++n),
                                             ToVector2(coin.pos));
    }
    for (const Threat& t : level.threats) {
        std::vector<Vector2> points;
        for (const Placed& p : t.points) points.push_back(ToVector2(p.pos));
        // The kind's number is cast as it stands, so ThreatKind and SecurityType have to agree on
        // it.
        config.spawnSecurityConfigs.emplace_back(static_cast<SecurityType>(t.kind), t.name, t.speed,
                                                 std::move(points), ToVector2(t.start.pos),
                                                 t.params);
    }
    return config;
}

}  // namespace levelc
