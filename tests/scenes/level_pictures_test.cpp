// The pictures a level's start draws, known before it is built: each template names the
// pictures its copies draw, and a level started the window's way (pictures decoded in the
// background, the level built once they are in) comes up as a headless start does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/resources.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/guards/canh_quat.hpp"
#include "game/replay/headless_game.hpp"
#include "scenes/templates.hpp"
#include "support/engine_fixture.hpp"
#include "support/level_fixture.hpp"

namespace {

using Pictures = std::set<const engine::Picture*>;

// What a copy of the template draws, or may draw (a fan's broken looks).
Pictures DrawnBy(engine::GameObject& root) {
    Pictures drawn;
    std::vector<engine::SpriteRenderer*> sprites;
    root.GetComponentsInChildren(sprites, true);
    for (auto* s : sprites) {
        if (s->sprite) drawn.insert(s->sprite.get());
    }
    if (auto* fan = root.GetComponent<CanhQuat>()) {
        for (const auto& look : fan->sprsFan) drawn.insert(look.get());
    }
    return drawn;
}

class TemplatePictures : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterTemplates();
    }
};

TEST_F(TemplatePictures, EachTemplateNamesThePicturesItsCopiesDraw) {
    std::vector<std::string> paths = {std::string(Const::ResourcePathPlayer), "Prefabs/Coin1",
                                      "Prefabs/CoinTutorial", std::string(Const::ResourcePathKey)};
    for (const auto& entry : Const::ResourcePathPooling) paths.emplace_back(entry.value);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        if (!engine::Templates::Exists(path)) continue;  // a kind no level places
        engine::GameObject* copy = engine::Templates::Instantiate(path);
        ASSERT_NE(copy, nullptr);
        Pictures named;
        for (const std::string& picture : engine::Templates::Pictures(path)) {
            auto loaded = engine::Resources::LoadPicture(picture);
            EXPECT_NE(loaded, nullptr) << picture << " is not there";
            named.insert(loaded.get());
        }
        EXPECT_EQ(named, DrawnBy(*copy));
    }
    EXPECT_TRUE(engine::Templates::Pictures("Prefabs/None").empty());
}

TEST(LevelPictures, TheBusiestLevelNamesItsMapThenWhatItsGuardsAndHeroDraw) {
    RegisterTemplates();
    const int level = HeadlessGame::BusiestLevel();
    auto text = engine::Resources::LoadText(MapConfigResourceName(level));
    ASSERT_TRUE(text);
    auto config = DecryptMapConfig(*text);
    ASSERT_TRUE(config);
    const std::vector<std::string> pictures = StoreHouse::LevelPictures(*config);
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(pictures.front(), config->spriteMap) << "the map, the longest decode, goes first";
    std::set<std::string> expected{config->spriteMap, "Sprites/hero"};
    for (const auto& record : config->spawnSecurityConfigs) {
        const PoolingType* kind = Const::SecurityToPool.Find(record.securityType);
        ASSERT_NE(kind, nullptr);
        for (const auto& p : engine::Templates::Pictures(*Const::ResourcePathPooling.Find(*kind))) {
            expected.insert(p);
        }
    }
    EXPECT_EQ(std::set<std::string>(pictures.begin(), pictures.end()), expected);
    EXPECT_EQ(pictures.size(), expected.size()) << "each named once";
}

// What a started level holds: its guards by name and place, its fans, the hero's place and
// the map picture's size.
struct LevelSummary {
    std::vector<std::string> guards;
    size_t fans = 0;
    engine::Vec3 hero{};
    int mapWidth = 0;
    bool operator==(const LevelSummary&) const = default;
};

class BackgroundLevelStart : public LevelTest {
protected:
    void TearDown() override {
        engine::Resources::SetBackgroundLoading(false);
        LevelTest::TearDown();
    }
    LevelSummary Summary() {
        LevelSummary s;
        for (Security* guard : map()->secuMonster) {
            const engine::Vec3 at = guard->transform().position();
            s.guards.push_back(guard->gameObject().name() + " " + std::to_string(at.x) + " " +
                               std::to_string(at.y));
        }
        std::sort(s.guards.begin(), s.guards.end());
        s.fans = map()->secuFan.size();
        s.hero = hero()->transform().position();
        s.mapWidth = map()->tture ? map()->tture->width() : 0;
        return s;
    }
};

TEST_F(BackgroundLevelStart, TheLevelComesUpAsAHeadlessStartBringsItUp) {
    const int level = HeadlessGame::BusiestLevel();
    StartLevel(level);
    const LevelSummary headless = Summary();
    ASSERT_FALSE(headless.guards.empty());

    engine::Engine::Shutdown();
    engine::Resources::ClearCache();
    engine::Resources::SetBackgroundLoading(true);
    LoadHome(level);
    // The decodes take the time they take: frames go on meanwhile, as in the window.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int frames = 0;
    while (Status() != GameStatus::Playing && std::chrono::steady_clock::now() < giveUp) {
        engine::Engine::Step(kFrame);
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(Status(), GameStatus::Playing) << "never started, " << frames << " frames";
    EXPECT_EQ(Summary(), headless);
    EXPECT_EQ(engine::Resources::pendingLoads(), 0u) << "nothing is still being decoded";
    EXPECT_EQ(map()->sprStoreHouse->sprite,
              engine::Resources::LoadPicture(gm()->mapConfig.spriteMap));
}

}  // namespace
