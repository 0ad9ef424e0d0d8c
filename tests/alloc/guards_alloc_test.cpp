// Heap use with every kind of danger moving (a walking guard, a ninja, travelling, standing and
// one-blade fans) and a skill aimed, then struck: the frames of play and of aiming take nothing
// from the heap. Starting a skill and striking make what the design makes anew each time (the
// markers, the cracked floor); those two frames are left out of the count.
#include <gtest/gtest.h>

#include <filesystem>

#include "alloc/counting_allocator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/guards/security.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/replay/headless_game.hpp"
#include "game/world/store_house.hpp"

#include "alloc/heap_test_game.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

MapConfig EveryKind() {
    MapConfig config;
    config.spriteMap = "Maps/level0";
    config.heroStartPos = {0.0f, -6.5f};
    config.spawnCoinConfigs.emplace_back(CoinType::coin1, "coin", Vector2{3.5f, 7.0f});
    config.keyPos = {-3.5f, 7.0f};
    auto add = [&](SecurityType type, const char* name, float speed, std::vector<Vector2> points,
                   Vector2 at, std::vector<std::string> params) {
        config.spawnSecurityConfigs.emplace_back(type, name, speed, std::move(points), at,
                                                 std::move(params));
    };
    add(SecurityType::Red, "walker", 1.5f, {{2.0f, 3.0f}, {2.0f, 0.0f}, {-2.0f, 0.0f}},
        {-2.0f, 3.0f}, {});
    add(SecurityType::Ninja, "ninja", 2.0f,
        {{-3.0f, 5.0f}, {3.0f, 5.0f}, {3.0f, 6.0f}, {-3.0f, 6.0f}}, {}, {"0.7"});
    add(SecurityType::CanhQuatCong, "rolling", 1.0f, {{2.5f, -3.0f}, {-2.5f, -3.0f}},
        {-2.5f, -3.0f}, {"1.0", "120"});
    add(SecurityType::CanhQuatThang, "standing", 0.0f, {}, {0.0f, 1.5f}, {"0.9", "-90"});
    add(SecurityType::Quat1Canh, "blade", 0.0f, {}, {3.0f, 2.0f}, {"200", "1.2"});
    return config;
}

size_t Frames(int count) {
    const size_t before = AllocationCount();
    for (int i = 0; i < count; ++i) engine::Engine::Step(kFrame);
    return AllocationCount() - before;
}

TEST(GuardsHeapUse, EveryKindMovingAndASkillAimedAllocateNothing) {
    HeadlessGame::Options options = HeapTestOptions("nightshift-alloc-guards");
    options.level = 0;  // the record below is its own level
    options.record = EveryKind();
    HeadlessGame game(options);
    ASSERT_TRUE(game.StepUntilPlaying());
    GamePlayManager* gm = game.level();
    ASSERT_EQ(gm->storeHouse->secuMonster.size() + gm->storeHouse->secuFan.size(), 5u);
    gm->mainHero->GetComponent<engine::Collider>()->SetEnabled(false);

    // Warm up through a whole round of the ninja (its waits are cached on first use).
    Frames(600);
    EXPECT_EQ(Frames(600), 0u) << "heap allocations in 600 frames of play";

    // The hammer aimed: the pointer held where no fan is within reach.
    gm->UsedSkillHammer();
    ASSERT_EQ(gm->gameStatus, GameStatus::StopBySkill);
    const engine::Vec2 away = engine::Camera::main()->WorldToScreenPoint({-3.5f, 3.5f, 0.0f});
    engine::Input::QueuePointer(engine::InputEvent::Type::PointerDown, away);
    Frames(60);  // the hammers' flight and the first turns of their animations
    EXPECT_EQ(Frames(120), 0u) << "heap allocations in 120 frames of aiming";
    EXPECT_EQ(gm->skillCurrent, Skill::hammer);

    // Struck; the fan breaks, play resumes; then steady play again.
    // The standing fan: the rolling one is below the aiming line.
    Security* fan = gm->storeHouse->secuFan[1];
    engine::Input::QueuePointer(
        engine::InputEvent::Type::PointerMove,
        engine::Camera::main()->WorldToScreenPoint(fan->transform().position()));
    Frames(1);
    EXPECT_EQ(fan->status(), EnemyStatus::Die);
    engine::Input::QueuePointer(engine::InputEvent::Type::PointerUp, away);
    Frames(300);  // breaking, the cracked floor going, the hammer back in the pool
    EXPECT_EQ(gm->gameStatus, GameStatus::Playing);
    EXPECT_EQ(Frames(600), 0u) << "heap allocations in 600 frames after the strike";

    game.Stop();
    std::filesystem::remove_all(options.dataDir);
}

}  // namespace
