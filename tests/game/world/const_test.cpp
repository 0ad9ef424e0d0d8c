/*
 * Pins the exact text, numbers and sizes of the tables in Const, so that a changed spelling or a
 * renumbered enum fails here. Each test lists the expected values in a local table of its own and
 * walks it with one loop. The enum tests check two links of one chain: a SecurityType leads to a
 * PoolingType, and a PoolingType leads to a template path. Comparing table sizes as well as
 * entries makes an added entry fail too, not just a missing or changed one.
 */
#include "game/world/const.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// The field text is used only in the failure message, where it tells apart constants that share a
// value, such as AnimationHeroIdle, BurnIdle and hammerAnimIdle, which are all "idle".
TEST(WorldConst, NamesAreExact) {
    struct Case {
        const char* field;
        std::string_view value;
        std::string_view expected;
    };
    const Case cases[] = {
        {"ResourcePathPlayer", Const::ResourcePathPlayer, "Prefabs/Hero"},
        {"Player_Data", Const::Player_Data, "PlayerData"},
        {"SecurityTag", Const::SecurityTag, "Security"},
        {"CoinTag", Const::CoinTag, "Coin"},
        {"HomeScene", Const::HomeScene, "Home"},
        {"GamePlayScene", Const::GamePlayScene, "GamePlay"},
        {"rankConfigPath", Const::rankConfigPath, "Config/RankConfig"},
        {"ResourcePathKey", Const::ResourcePathKey, "Prefabs/Key"},
        {"AnimationHeroDie", Const::AnimationHeroDie, "die"},
        {"AnimationHeroEat", Const::AnimationHeroEat, "eat"},
        {"AnimationHeroIdle", Const::AnimationHeroIdle, "idle"},
        {"EnemyLeftWalk", Const::EnemyLeftWalk, "left_walk"},
        {"EnemyRightWalk", Const::EnemyRightWalk, "right_walk"},
        {"EnemyLeftIdle", Const::EnemyLeftIdle, "left_idle"},
        {"EnemyRightIdle", Const::EnemyRightIdle, "right_idle"},
        {"EnemyRightHide", Const::EnemyRightHide, "right_hide"},
        {"EnemyLeftHide", Const::EnemyLeftHide, "left_hide"},
        {"EnemyLeftAppear", Const::EnemyLeftAppear, "left_appear"},
        {"EnemyRightAppear", Const::EnemyRightAppear, "right_appear"},
        {"BurnIdle", Const::BurnIdle, "idle"},
        {"BurnActive", Const::BurnActive, "active"},
        {"BurnFire", Const::BurnFire, "fire"},
        {"Sound", Const::Sound, "Sound"},
        {"Music", Const::Music, "Music"},
        {"keyTag", Const::keyTag, "Key"},
        {"Tutorials", Const::Tutorials, "Tutorials"},
        {"hammerAnimIdle", Const::hammerAnimIdle, "idle"},
        {"hammerAnimHit", Const::hammerAnimHit, "hitx3"},
        {"BurnEye", Const::BurnEye, "eye"},
        {"controll", Const::controll, "controll"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << "Const::" << c.field;
    // Eight characters, counting both final l's; a string_view's size leaves out any terminator.
    EXPECT_EQ(Const::controll.size(), 8u);
}

// Pins both the number behind each enumerator and the path found for it.
TEST(WorldConst, EveryPoolKindHasItsTemplate) {
    struct Case {
        PoolingType kind;
        int value;
        std::string_view path;
    };
    // A path can't be derived from its enumerator's name: NinjaRed leads to
    // Prefabs/SecurityNinjaRed and fxVaCham to Prefabs/FXbum. The expected text is therefore
    // spelled out for each kind.
    const Case cases[] = {
        {PoolingType::SecurityWhite, 0, "Prefabs/SecutiryWhite"},
        {PoolingType::SecurityRed, 1, "Prefabs/SecurityRed"},
        {PoolingType::SecurityOrange, 2, "Prefabs/SecurityOrange"},
        {PoolingType::SecurityBlue, 3, "Prefabs/SecurityBlue"},
        {PoolingType::SecurityGreen, 4, "Prefabs/SecurityGreen"},
        {PoolingType::SecurityPurple, 5, "Prefabs/SecurityPurple"},
        {PoolingType::CanhQuatCong, 6, "Prefabs/CanhQuatCong"},
        {PoolingType::CanhQuatThang, 7, "Prefabs/CanhQuatThang"},
        {PoolingType::NinjaRed, 8, "Prefabs/SecurityNinjaRed"},
        {PoolingType::NinjaWhite, 9, "Prefabs/SecurityNinjaWhite"},
        {PoolingType::Quat1Canh, 10, "Prefabs/Quat1Canh"},
        {PoolingType::fxVaCham, 11, "Prefabs/FXbum"},
        {PoolingType::Hammer, 12, "Prefabs/Hammer"},
        {PoolingType::HoleCroating, 13, "Prefabs/HoleCroating"},
        {PoolingType::EfxVoGach, 14, "Prefabs/EfxVoGach"},
        {PoolingType::Burn, 15, "Prefabs/Burn"},
        {PoolingType::LevelElem, 16, "Prefabs/LevelElem"},
    };
    // With 17 different kinds listed and each one looked up below, an equal size leaves no room
    // for an entry this table doesn't know.
    EXPECT_EQ(Const::ResourcePathPooling.size(), std::size(cases));
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(c.kind), c.value) << c.path;
        const std::string_view* path = Const::ResourcePathPooling.Find(c.kind);
        // ASSERT ends the test here, since the next line dereferences the pointer.
        ASSERT_NE(path, nullptr) << "no template for pool kind " << c.value;
        EXPECT_EQ(*path, c.path) << "pool kind " << c.value;
    }
}

// The two enums number their kinds differently, so a guard kind must go through SecurityToPool and
// can't simply be cast. Ninja is 4 as a SecurityType but 8 as NinjaRed, while pool kind 4 is
// SecurityGreen.
TEST(WorldConst, EveryLevelGuardKindHasAPoolKind) {
    struct Case {
        SecurityType kind;
        int value;
        PoolingType pool;
        int poolValue;
    };
    const Case cases[] = {
        {SecurityType::Red, 0, PoolingType::SecurityRed, 1},
        {SecurityType::CanhQuatCong, 1, PoolingType::CanhQuatCong, 6},
        {SecurityType::CanhQuatThang, 2, PoolingType::CanhQuatThang, 7},
        {SecurityType::Quat1Canh, 3, PoolingType::Quat1Canh, 10},
        {SecurityType::Ninja, 4, PoolingType::NinjaRed, 8},
    };
    EXPECT_EQ(Const::SecurityToPool.size(), std::size(cases));
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(c.kind), c.value);
        EXPECT_TRUE(IsKnownSecurityType(c.kind)) << "kind " << c.value;
        const PoolingType* pool = Const::SecurityToPool.Find(c.kind);
        ASSERT_NE(pool, nullptr) << "no pool kind for guard kind " << c.value;
        EXPECT_EQ(*pool, c.pool) << "guard kind " << c.value;
        EXPECT_EQ(static_cast<int>(*pool), c.poolValue);
    }
    // Follows both lookups in a row, from level data to template: Ninja gives NinjaRed, which
    // gives the path.
    EXPECT_EQ(*Const::ResourcePathPooling.Find(*Const::SecurityToPool.Find(SecurityType::Ninja)),
              "Prefabs/SecurityNinjaRed");
    // Kinds run from 0 to 4, so 5 is the first number past the end. Find answers it with a null
    // pointer, not with a default entry.
    EXPECT_EQ(Const::SecurityToPool.Find(static_cast<SecurityType>(5)), nullptr);
}

TEST(WorldConst, KeepsTheReservedEntries) {
    ASSERT_EQ(Const::CoinTypeToPathResources.size(), 1u);
    EXPECT_EQ(*Const::CoinTypeToPathResources.Find(CoinType::coin1), "Prefabs/Coin1");

    struct City {
        int key;
        std::string_view path;
    };
    // Key 3 holds just the folder with no picture name after it, and the test keeps it that way.
    const City cities[] = {{0, "Image/City/usa"},
                           {1, "Image/City/japan"},
                           {2, "Image/City/france"},
                           {3, "Image/City/"}};
    EXPECT_EQ(Const::ResourcePathCity.size(), std::size(cities));
    for (const City& c : cities) {
        ASSERT_NE(Const::ResourcePathCity.Find(c.key), nullptr) << c.key;
        EXPECT_EQ(*Const::ResourcePathCity.Find(c.key), c.path);
    }
    EXPECT_EQ(Const::ResourcePathCity.Find(4), nullptr);

    // Copying into a constexpr local compiles only if the colour is itself a compile-time
    // constant.
    constexpr Const::Color deactive = Const::ImageDeactiveColor;
    EXPECT_FLOAT_EQ(deactive.r, 0.8f);
    EXPECT_FLOAT_EQ(deactive.g, 0.8f);
    EXPECT_FLOAT_EQ(deactive.b, 0.8f);
    EXPECT_FLOAT_EQ(deactive.a, 0.5f);
    constexpr Const::Color active = Const::ImageActiveColor;
    // Four channels of 1.0 add up to exactly 4.0 in float, so no tolerance is needed here, unlike
    // for 0.8 above.
    EXPECT_EQ(active.r + active.g + active.b + active.a, 4.0f);
}

}  // namespace
