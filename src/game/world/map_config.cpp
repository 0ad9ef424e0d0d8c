#include "game/world/map_config.hpp"

#include "engine/assets/resources.hpp"

#include "game/world/write_handler.hpp"

bool IsKnownCoinType(CoinType type) {
    return type == CoinType::coin1;
}

bool IsKnownSecurityType(SecurityType type) {
    switch (type) {
        case SecurityType::Red:
        case SecurityType::CanhQuatCong:
        case SecurityType::CanhQuatThang:
        case SecurityType::Quat1Canh:
        case SecurityType::Ninja:
            return true;
    }
    return false;
}

bool IsFanType(SecurityType type) {
    return type == SecurityType::CanhQuatCong || type == SecurityType::CanhQuatThang ||
           type == SecurityType::Quat1Canh;
}

SpawnCoinConfig::SpawnCoinConfig(CoinType coinType, std::string coinName, Vector2 coinPos)
    : coinType(coinType), coinName(std::move(coinName)), coinPos(coinPos) {}

SpawnSecurityConfig::SpawnSecurityConfig(SecurityType securityType, std::string securityName,
                                         float speed, std::vector<Vector2> points,
                                         Vector2 securityPos, std::vector<std::string> params)
    : securityType(securityType),
      securityName(std::move(securityName)),
      speed(speed),
      points(std::move(points)),
      securityPos(securityPos),
      _params(std::move(params)) {}

int MapConfig::GetTotalMoneyInHouseStore() const {
    return kCoinValue * static_cast<int>(spawnCoinConfigs.size());
}

std::string MapConfig::ToString() const {
    return engine::ToJson(*this);
}

Result<MapConfig> ParseMapConfig(std::string_view json) {
    using R = Result<MapConfig>;
    MapConfig config;
    std::string error;
    if (!engine::FromJson(json, config, &error)) return R::Fail("level record: " + error);
    // The picture's path comes from the file: it must not lead out of the asset folders.
    if (!config.spriteMap.empty() && !engine::Resources::IsSafePath(config.spriteMap)) {
        return R::Fail("level record: spriteMap \"" + config.spriteMap +
                       "\" leaves the asset folders (no \"..\", no absolute path)");
    }
    // A coin kind the game has no object for would leave the map without a coin to place. (A guard
    // record the game cannot set up is left out by the map instead, with a log line.)
    for (std::size_t i = 0; i < config.spawnCoinConfigs.size(); ++i) {
        const auto type = config.spawnCoinConfigs[i].coinType;
        if (!IsKnownCoinType(type)) {
            return R::Fail("level record: spawnCoinConfigs[" + std::to_string(i) + "].coinType " +
                           std::to_string(static_cast<int>(type)) + " is not a coin kind");
        }
    }
    return R::Ok(std::move(config));
}

Result<MapConfig> DecryptMapConfig(std::string_view cipherText) {
    auto text = WriteHandler().Decrypt(cipherText);
    if (!text) return Result<MapConfig>::Fail("level file does not decipher: " + text.Error());
    return ParseMapConfig(*text);
}
