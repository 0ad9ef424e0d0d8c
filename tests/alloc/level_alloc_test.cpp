// Heap use of steady play in the busiest shipped level: guards and fans on their routes, the
// hero walking back and forth, the clock ticking.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "alloc/counting_allocator.hpp"
#include "engine/assets/resources.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/render/backend.hpp"
#include "game/guards/security.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/replay/headless_game.hpp"
#include "game/world/map_config.hpp"
#include "game/world/store_house.hpp"
#include "game/world/write_handler.hpp"

#include "alloc/heap_test_game.hpp"

namespace {

TEST(LevelHeapUse, SteadyPlayOfTheBusiestLevelAllocatesNothing) {
    const HeadlessGame::Options options = HeapTestOptions("nightshift-alloc-level");
    HeadlessGame game(options);
    constexpr double kFrame = 1.0 / 60.0;
    ASSERT_TRUE(game.StepUntilPlaying());
    GamePlayManager* gm = game.level();
    ASSERT_TRUE(gm && gm->gameStatus == GameStatus::Playing && gm->mainHero);
    ASSERT_GE(gm->storeHouse->secuMonster.size() + gm->storeHouse->secuFan.size(), 3u);
    // The hero's collider stays on, so every frame looks for its touches; the walk below keeps
    // clear of coins and guards, so what is measured is steady frames.
    engine::Collider* heroCollider = gm->mainHero->GetComponent<engine::Collider>();
    ASSERT_TRUE(heroCollider && heroCollider->isActiveAndEnabled());

    // The hero walks right and left, a second each way, and up and down every other second.
    auto walk = [](int frame) {
        int phase = frame % 120;
        if (phase == 0) {
            engine::Input::QueueKey(engine::Key::Left, false);
            engine::Input::QueueKey(engine::Key::Right, true);
            engine::Input::QueueKey((frame / 120) % 2 ? engine::Key::Up : engine::Key::Down, true);
        }
        if (phase == 60) {
            engine::Input::QueueKey(engine::Key::Right, false);
            engine::Input::QueueKey(engine::Key::Up, false);
            engine::Input::QueueKey(engine::Key::Down, false);
            engine::Input::QueueKey(engine::Key::Left, true);
        }
    };
    // Warm up past the music's delayed start, so every one-off of the level has happened.
    int frame = 0;
    for (; frame < 240; ++frame) {
        walk(frame);
        engine::Engine::Step(kFrame);
    }
    engine::Vec3 heroStart = gm->mainHero->transform().position();
    engine::Vec3 guardStart = gm->storeHouse->secuMonster.front()->transform().position();
    float heroTravel = 0.0f;
    engine::Vec3 last = heroStart;

    size_t before = AllocationCount();
    for (int i = 0; i < 600; ++i, ++frame) {
        walk(frame);
        engine::Engine::Step(kFrame);
        engine::Vec3 now = gm->mainHero->transform().position();
        heroTravel += (now - last).Length();
        last = now;
    }
    size_t steady = AllocationCount() - before;
    EXPECT_EQ(steady, 0u) << "heap allocations in 600 frames of play";

    // The level really played: the hero walked, a guard moved, the clock ran.
    EXPECT_GT(heroTravel, 5.0f);
    engine::Vec3 guardNow = gm->storeHouse->secuMonster.front()->transform().position();
    EXPECT_GT((guardNow - guardStart).Length(), 0.1f);
    EXPECT_EQ(gm->gameStatus, GameStatus::Playing);
    EXPECT_TRUE(heroCollider->isActiveAndEnabled()) << "the hero was never made untouchable";
    EXPECT_EQ(gm->mainHero->coinTakeCurrentLevel, 0) << "the walk was to take no coin";
    EXPECT_LT(gm->timeInGame, 235);

    game.Stop();
    std::filesystem::remove_all(options.dataDir);
}

}  // namespace
