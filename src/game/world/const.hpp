// The catalogue: every resource path, tag, scene name, animation name and preference key the game
// uses, and the tables from a level file's guard kind to a pool kind to an object template.
// Everything is a compile-time constant, so it is ready before any code reads it, whatever the
// order of static initialisation, and nothing can change it.
//
// Paths are resource paths: relative, forward slashes, no file extension.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "game/world/map_config.hpp"
#include "game/world/pooling_type.hpp"

// A fixed lookup table, read by key.
template <typename K, typename V, std::size_t N>
struct ConstTable {
    struct Entry {
        K key;
        V value;
    };
    std::array<Entry, N> entries;

    // The value for `key`, or nullptr when the table has no such key.
    constexpr const V* Find(K key) const {
        for (const Entry& e : entries) {
            if (e.key == key) return &e.value;
        }
        return nullptr;
    }
    constexpr bool Contains(K key) const { return Find(key) != nullptr; }
    constexpr std::size_t size() const { return N; }
    constexpr auto begin() const { return entries.begin(); }
    constexpr auto end() const { return entries.end(); }
};

struct Const {
    struct Color {
        float r = 0.0f;
        float g = 0.0f;
        float b = 0.0f;
        float a = 0.0f;
    };

    static constexpr std::string_view ResourcePathPlayer = "Prefabs/Hero";
    static constexpr Color ImageDeactiveColor = {0.8f, 0.8f, 0.8f, 0.5f};
    static constexpr Color ImageActiveColor = {1.0f, 1.0f, 1.0f, 1.0f};
    // Not used to make coins: the map copies its own coin template.
    static constexpr ConstTable<CoinType, std::string_view, 1> CoinTypeToPathResources = {{{
        {CoinType::coin1, "Prefabs/Coin1"},
    }}};
    static constexpr std::string_view Player_Data = "PlayerData";
    // Tag of everything whose touch kills the hero: guards and fans.
    static constexpr std::string_view SecurityTag = "Security";
    static constexpr std::string_view CoinTag = "Coin";
    static constexpr std::string_view HomeScene = "Home";
    static constexpr std::string_view GamePlayScene = "GamePlay";
    // The pool kind that supplies each guard or fan kind a level file can name.
    static constexpr ConstTable<SecurityType, PoolingType, 5> SecurityToPool = {{{
        {SecurityType::Red, PoolingType::SecurityRed},
        {SecurityType::CanhQuatCong, PoolingType::CanhQuatCong},
        {SecurityType::CanhQuatThang, PoolingType::CanhQuatThang},
        {SecurityType::Quat1Canh, PoolingType::Quat1Canh},
        {SecurityType::Ninja, PoolingType::NinjaRed},
    }}};
    // The object template of every pool kind. "Secutiry" in kind 0 is the template's real name.
    static constexpr ConstTable<PoolingType, std::string_view, kPoolingTypeCount>
        ResourcePathPooling = {{{
            {PoolingType::SecurityWhite, "Prefabs/SecutiryWhite"},
            {PoolingType::SecurityRed, "Prefabs/SecurityRed"},
            {PoolingType::SecurityOrange, "Prefabs/SecurityOrange"},
            {PoolingType::SecurityBlue, "Prefabs/SecurityBlue"},
            {PoolingType::SecurityGreen, "Prefabs/SecurityGreen"},
            {PoolingType::SecurityPurple, "Prefabs/SecurityPurple"},
            {PoolingType::CanhQuatCong, "Prefabs/CanhQuatCong"},
            {PoolingType::CanhQuatThang, "Prefabs/CanhQuatThang"},
            {PoolingType::NinjaRed, "Prefabs/SecurityNinjaRed"},
            {PoolingType::NinjaWhite, "Prefabs/SecurityNinjaWhite"},
            {PoolingType::Quat1Canh, "Prefabs/Quat1Canh"},
            {PoolingType::fxVaCham, "Prefabs/FXbum"},
            {PoolingType::Hammer, "Prefabs/Hammer"},
            {PoolingType::HoleCroating, "Prefabs/HoleCroating"},
            {PoolingType::EfxVoGach, "Prefabs/EfxVoGach"},
            {PoolingType::Burn, "Prefabs/Burn"},
            {PoolingType::LevelElem, "Prefabs/LevelElem"},
        }}};
    static constexpr std::string_view rankConfigPath = "Config/RankConfig";
    static constexpr std::string_view ResourcePathKey = "Prefabs/Key";
    // Kept for the city pictures; entry 3 is the bare folder.
    static constexpr ConstTable<int, std::string_view, 4> ResourcePathCity = {{{
        {0, "Image/City/usa"},
        {1, "Image/City/japan"},
        {2, "Image/City/france"},
        {3, "Image/City/"},
    }}};
    static constexpr std::string_view AnimationHeroDie = "die";
    static constexpr std::string_view AnimationHeroEat = "eat";
    static constexpr std::string_view AnimationHeroIdle = "idle";
    static constexpr std::string_view EnemyLeftWalk = "left_walk";
    static constexpr std::string_view EnemyRightWalk = "right_walk";
    static constexpr std::string_view EnemyLeftIdle = "left_idle";
    static constexpr std::string_view EnemyRightIdle = "right_idle";
    static constexpr std::string_view EnemyRightHide = "right_hide";
    static constexpr std::string_view EnemyLeftHide = "left_hide";
    static constexpr std::string_view EnemyLeftAppear = "left_appear";
    static constexpr std::string_view EnemyRightAppear = "right_appear";
    static constexpr std::string_view BurnIdle = "idle";
    static constexpr std::string_view BurnActive = "active";
    static constexpr std::string_view BurnFire = "fire";
    // Preference keys of the sound and music switches (1 on, 0 off).
    static constexpr std::string_view Sound = "Sound";
    static constexpr std::string_view Music = "Music";
    static constexpr std::string_view keyTag = "Key";
    // Both the tutorial scene's name and the preference key set to 1 once it is completed.
    static constexpr std::string_view Tutorials = "Tutorials";
    static constexpr std::string_view hammerAnimIdle = "idle";
    static constexpr std::string_view hammerAnimHit = "hitx3";
    static constexpr std::string_view BurnEye = "eye";
    // Preference key of the control mode (0 joystick, 1 buttons; 1 when absent). Two l's.
    static constexpr std::string_view controll = "controll";
};

// Every pool kind has a template, listed in the order of the kinds.
static_assert([] {
    int expected = 0;
    for (const auto& e : Const::ResourcePathPooling) {
        if (static_cast<int>(e.key) != expected++) return false;
    }
    return expected == kPoolingTypeCount;
}());
