// The level record: one per level, shipped as an enciphered JSON text (see write_handler.hpp).
// Read and written by field name; members are written in declaration order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "engine/prefs/json_fields.hpp"

// A position in world units; in JSON {"x": number, "y": number}.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    friend bool operator==(const Vector2&, const Vector2&) = default;
};

enum class CoinType : std::int32_t {
    coin1 = 0,
};

enum class SecurityType : std::int32_t {
    Red = 0,            // walking guard
    CanhQuatCong = 1,   // fan
    CanhQuatThang = 2,  // fan
    Quat1Canh = 3,      // fan
    Ninja = 4,          // ninja guard: appears and hides along its route
};

// True for the kinds a level file may name; anything else is refused when a level is parsed.
bool IsKnownCoinType(CoinType type);
bool IsKnownSecurityType(SecurityType type);

// Fans are struck by the hammer, guards (walking and ninja) by the burn; the map sorts them so.
bool IsFanType(SecurityType type);

// Coin value of one coin, in points.
inline constexpr int kCoinValue = 100;

struct SpawnCoinConfig {
    CoinType coinType = CoinType::coin1;
    std::string coinName;
    Vector2 coinPos;

    SpawnCoinConfig() = default;
    SpawnCoinConfig(CoinType coinType, std::string coinName, Vector2 coinPos);

    friend bool operator==(const SpawnCoinConfig&, const SpawnCoinConfig&) = default;
};

struct SpawnSecurityConfig {
    SecurityType securityType = SecurityType::Red;
    std::string securityName;
    float speed = 0.0f;
    std::vector<Vector2> points;
    Vector2 securityPos;
    // Per-kind settings as decimal text; each kind parses its own entries.
    std::vector<std::string> _params;

    SpawnSecurityConfig() = default;
    SpawnSecurityConfig(SecurityType securityType, std::string securityName, float speed,
                        std::vector<Vector2> points, Vector2 securityPos,
                        std::vector<std::string> params);

    friend bool operator==(const SpawnSecurityConfig&, const SpawnSecurityConfig&) = default;
};

struct MapConfig {
    std::string spriteMap;
    std::int32_t map = 0;
    std::int32_t level = 0;
    Vector2 heroStartPos;
    std::vector<SpawnCoinConfig> spawnCoinConfigs;
    std::vector<SpawnSecurityConfig> spawnSecurityConfigs;
    Vector2 keyPos;

    // kCoinValue for every coin of the level: the hero has taken them all at this count.
    int GetTotalMoneyInHouseStore() const;

    // The record as compact JSON, members in declaration order: the text a level file enciphers.
    std::string ToString() const;

    friend bool operator==(const MapConfig&, const MapConfig&) = default;
};

ENGINE_JSON_FIELDS(Vector2, x, y)
ENGINE_JSON_FIELDS(SpawnCoinConfig, coinType, coinName, coinPos)
ENGINE_JSON_FIELDS(SpawnSecurityConfig, securityType, securityName, speed, points, securityPos,
                   _params)
ENGINE_JSON_FIELDS(MapConfig, spriteMap, map, level, heroStartPos, spawnCoinConfigs,
                   spawnSecurityConfigs, keyPos)

// Parses a level's JSON text. Members are matched by name, in any order; unknown members are
// ignored; an absent member keeps its initial value (an absent `_params` is an empty list).
// Fails with a message for text that is not JSON, a member of the wrong type, or an unknown
// coin kind. Never throws. A guard or fan record the game cannot set up (an unknown kind,
// missing settings) is kept here and left out by the map.
Result<MapConfig> ParseMapConfig(std::string_view json);

// Deciphers a level file's text (WriteHandler::Decrypt) and parses it.
Result<MapConfig> DecryptMapConfig(std::string_view cipherText);
