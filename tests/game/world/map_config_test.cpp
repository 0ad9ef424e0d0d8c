/*
 * Checks how a level's JSON becomes a MapConfig and goes back to text, plain and enciphered.
 * ParseMapConfig and DecryptMapConfig return a result holding either a config or an error text, so
 * the tests check IsOk before they dereference it. The refusal tests look for a fragment of the
 * error, usually the member's name, instead of the whole message. ToString is compared character
 * by character, and a round trip through WriteHandler ties writing, enciphering and reading
 * together.
 */
#include "game/world/map_config.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/write_handler.hpp"

namespace {

// Written to differ from what ToString produces: it has whitespace, the second coin lists its
// members in another order, and the fan has an empty route and no _params. Two tests share it, so
// a change here affects the expected values of the first one.
constexpr const char* kLevelText = R"({
  "spriteMap": "Maps/level3",
  "map": 1,
  "level": 3,
  "heroStartPos": {"x": -2.5, "y": 1.25},
  "spawnCoinConfigs": [
    {"coinType": 0, "coinName": "c1", "coinPos": {"x": 1, "y": 2}},
    {"coinPos": {"y": -4.5, "x": 3}, "coinName": "c2", "coinType": 0}
  ],
  "spawnSecurityConfigs": [
    {"securityType": 0, "securityName": "red", "speed": 1.5,
     "points": [{"x": 0, "y": 0}, {"x": 4, "y": 0}],
     "securityPos": {"x": 0, "y": 0}, "_params": ["0.8"]},
    {"securityType": 3, "securityName": "fan", "speed": 2,
     "points": [], "securityPos": {"x": 5, "y": 6}},
    {"securityType": 4, "securityName": "ninja", "speed": 1,
     "points": [{"x": 1, "y": 1}], "securityPos": {"x": 1, "y": 1}, "_params": ["3", "1.5"]}
  ],
  "keyPos": {"x": 7, "y": -7}
})";

TEST(WorldMapConfig, ParsesEveryFieldByName) {
    const auto parsed = ParseMapConfig(kLevelText);
    ASSERT_TRUE(parsed.IsOk()) << parsed.Error();
    const MapConfig& c = *parsed;
    EXPECT_EQ(c.spriteMap, "Maps/level3");
    EXPECT_EQ(c.map, 1);
    EXPECT_EQ(c.level, 3);
    EXPECT_EQ(c.heroStartPos, (Vector2{-2.5f, 1.25f}));
    ASSERT_EQ(c.spawnCoinConfigs.size(), 2u);
    // In the text this coin gives y before x and its type last, so equality here shows that
    // members are matched by name, not by position.
    EXPECT_EQ(c.spawnCoinConfigs[1], SpawnCoinConfig(CoinType::coin1, "c2", {3.0f, -4.5f}));
    ASSERT_EQ(c.spawnSecurityConfigs.size(), 3u);
    EXPECT_EQ(c.spawnSecurityConfigs[0], SpawnSecurityConfig(SecurityType::Red, "red", 1.5f,
                                                             {{0, 0}, {4, 0}}, {0, 0}, {"0.8"}));
    EXPECT_EQ(c.spawnSecurityConfigs[1].securityType, SecurityType::Quat1Canh);
    EXPECT_TRUE(c.spawnSecurityConfigs[1]._params.empty()) << "a fan without _params";
    EXPECT_EQ(c.spawnSecurityConfigs[2].securityType, SecurityType::Ninja);
    EXPECT_EQ(c.spawnSecurityConfigs[2]._params, (std::vector<std::string>{"3", "1.5"}));
    EXPECT_EQ(c.keyPos, (Vector2{7.0f, -7.0f}));
    // Two coins at 100 each.
    EXPECT_EQ(c.GetTotalMoneyInHouseStore(), 200);
}

// A missing member is no error and leaves the field as a default-constructed record has it.
// Members the reader doesn't know are skipped at the top level (editorNote) and inside a guard
// record (extra).
TEST(WorldMapConfig, AbsentMembersKeepInitialValuesAndUnknownOnesAreIgnored) {
    const auto parsed = ParseMapConfig(
        R"({"editorNote": "ignored", "level": 5, "spawnSecurityConfigs": [{"extra": [1, 2]}]})");
    ASSERT_TRUE(parsed.IsOk()) << parsed.Error();
    MapConfig expected;
    expected.level = 5;
    // The guard record in the text holds only an unknown member, so it must equal a
    // default-constructed one. It still counts as an entry in the list.
    expected.spawnSecurityConfigs.emplace_back();
    EXPECT_EQ(*parsed, expected);
    // Red is number 0, the kind a guard record has when it gives none.
    EXPECT_EQ(parsed->spawnSecurityConfigs[0].securityType, SecurityType::Red);
    EXPECT_TRUE(parsed->spawnSecurityConfigs[0]._params.empty());

    const auto empty = ParseMapConfig("{}");
    ASSERT_TRUE(empty.IsOk()) << empty.Error();
    EXPECT_EQ(*empty, MapConfig{});
}

// The total depends on the number of coin records alone: resize adds seven default ones, with no
// name or place, and they count 700.
TEST(WorldMapConfig, CountsOneHundredACoin) {
    MapConfig config;
    EXPECT_EQ(config.GetTotalMoneyInHouseStore(), 0);
    config.spawnCoinConfigs.resize(7);
    EXPECT_EQ(config.GetTotalMoneyInHouseStore(), 700);
}

// Fixes the exact text: member order, no spaces, and how numbers are printed. Integers such as
// level stay bare, while whole floats keep a ".0", so 2.0f is written 2.0.
TEST(WorldMapConfig, WritesCompactJsonInDeclarationOrder) {
    MapConfig config;
    config.spriteMap = "Maps/level1";
    config.level = 1;
    // 0.1f has no exact binary form. The expected text is 0.1, so a float has to be printed as a
    // float and not widened to double first, which would show digits like 0.10000000149.
    config.heroStartPos = {0.1f, -2.0f};
    config.spawnCoinConfigs.emplace_back(CoinType::coin1, "c", Vector2{1.5f, 2.0f});
    config.spawnSecurityConfigs.emplace_back(SecurityType::CanhQuatThang, "f", 0.5f,
                                             std::vector<Vector2>{{1, 1}}, Vector2{3, 4},
                                             std::vector<std::string>{"90"});
    config.keyPos = {9.0f, 8.0f};
    EXPECT_EQ(config.ToString(),
              R"({"spriteMap":"Maps/level1","map":0,"level":1,"heroStartPos":{"x":0.1,"y":-2.0},)"
              R"("spawnCoinConfigs":[{"coinType":0,"coinName":"c","coinPos":{"x":1.5,"y":2.0}}],)"
              R"("spawnSecurityConfigs":[{"securityType":2,"securityName":"f","speed":0.5,)"
              R"("points":[{"x":1.0,"y":1.0}],"securityPos":{"x":3.0,"y":4.0},"_params":["90"]}],)"
              R"("keyPos":{"x":9.0,"y":8.0}})");
    // An untouched config still writes every member, with empty lists as [] and empty text as "".
    EXPECT_EQ(MapConfig{}.ToString(),
              R"({"spriteMap":"","map":0,"level":0,"heroStartPos":{"x":0.0,"y":0.0},)"
              R"("spawnCoinConfigs":[],"spawnSecurityConfigs":[],"keyPos":{"x":0.0,"y":0.0}})");
}

// Goes the whole way: text to config, config to JSON, JSON to cipher text, and back. The two
// configs are compared, not the texts, because kLevelText has spacing and a member order that
// ToString doesn't keep.
TEST(WorldMapConfig, SurvivesWriteCipherAndRead) {
    const auto original = ParseMapConfig(kLevelText);
    ASSERT_TRUE(original.IsOk()) << original.Error();
    const std::string file = WriteHandler().Encrypt(original->ToString());
    const auto back = DecryptMapConfig(file);
    ASSERT_TRUE(back.IsOk()) << back.Error();
    EXPECT_EQ(*back, *original);
}

TEST(WorldMapConfig, RefusesTextThatIsNoLevel) {
    struct Case {
        const char* name;
        const char* json;
        const char* reasonContains;
    };
    // The rows go from broken JSON through wrong types to values that are well formed but not
    // allowed. For pictures, "Maps/../../x" goes one folder down and two up, so it ends above the
    // assets although it starts inside them. In the last row the raw string keeps both backslashes
    // and JSON turns each pair into one, so the path checked is Maps\..\x.
    const Case cases[] = {
        {"not JSON", "spriteMap = level1", "parse error"},
        {"cut short", R"({"spriteMap": "a", "spawnCoinConfigs": [)", "parse error"},
        {"an array, not a record", "[1, 2]", "object"},
        {"a text member holding a number", R"({"spriteMap": 5})", "spriteMap"},
        {"a number member holding text", R"({"level": "3"})", "level"},
        {"null for a vector", R"({"keyPos": null})", "keyPos"},
        {"a vector given as an array", R"({"heroStartPos": [1, 2]})", "heroStartPos"},
        {"coins not a list", R"({"spawnCoinConfigs": {"coinType": 0}})", "spawnCoinConfigs"},
        {"a route point of text", R"({"spawnSecurityConfigs": [{"points": ["1,2"]}]})", "points"},
        {"a setting that is a number", R"({"spawnSecurityConfigs": [{"_params": [1.5]}]})",
         "_params"},
        {"an unknown coin kind", R"({"spawnCoinConfigs": [{"coinType": 1}]})", "coinType 1"},
        {"a picture above the assets", R"({"spriteMap": "../../etc/passwd"})", "leaves the asset"},
        {"a picture deeper, then above", R"({"spriteMap": "Maps/../../x"})", "leaves the asset"},
        {"an absolute picture path", R"({"spriteMap": "/etc/passwd"})", "leaves the asset"},
        {"a home-relative picture path", R"({"spriteMap": "~/x"})", "leaves the asset"},
        {"a Windows-style path", R"({"spriteMap": "Maps\\..\\x"})", "leaves the asset"},
    };
    for (const Case& c : cases) {
        const auto result = ParseMapConfig(c.json);
        ASSERT_FALSE(result.IsOk()) << c.name;
        // The error must contain the fragment, so a text refused for some other reason fails the
        // test too.
        EXPECT_NE(result.Error().find(c.reasonContains), std::string::npos)
            << c.name << ": " << result.Error();
    }
}

TEST(WorldMapConfig, RefusesLevelFilesThatDecipherToNoLevel) {
    const WriteHandler cipher;
    struct Case {
        const char* name;
        std::string file;
        const char* reasonContains;
    };
    // Each row fails at a later stage: the first doesn't decipher, the second deciphers to text
    // that isn't JSON, and the third holds valid JSON with a number where the coin list belongs.
    // The last two are enciphered here so that they get past the first stage.
    const std::vector<Case> cases = {
        {"not Base64", "#not a level file#", "does not decipher"},
        {"not JSON inside", cipher.Encrypt("just some words"), "parse error"},
        {"JSON of the wrong shape inside", cipher.Encrypt(R"({"spawnCoinConfigs": 7})"),
         "spawnCoinConfigs"},
    };
    for (const Case& c : cases) {
        const auto result = DecryptMapConfig(c.file);
        ASSERT_FALSE(result.IsOk()) << c.name;
        EXPECT_NE(result.Error().find(c.reasonContains), std::string::npos)
            << c.name << ": " << result.Error();
    }
}

// Covers all five kinds, 0 to 4. Only the three in the middle are fans, so Red and Ninja at the
// two ends catch a range check that is off by one.
TEST(WorldMapConfig, SortsFansFromGuards) {
    struct Case {
        SecurityType type;
        bool fan;
    };
    const Case cases[] = {{SecurityType::Red, false},
                          {SecurityType::CanhQuatCong, true},
                          {SecurityType::CanhQuatThang, true},
                          {SecurityType::Quat1Canh, true},
                          {SecurityType::Ninja, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsFanType(c.type), c.fan) << "kind " << static_cast<int>(c.type);
        EXPECT_TRUE(IsKnownSecurityType(c.type));
    }
    // 5 is the first number after Ninja.
    EXPECT_FALSE(IsKnownSecurityType(static_cast<SecurityType>(5)));
}

}  // namespace
