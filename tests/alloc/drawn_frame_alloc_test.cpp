// Heap use of frames that are drawn: the busiest level in the window backend, on SDL's offscreen
// video driver, with the hero walking (collider on) and the clock running.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "alloc/counting_allocator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/backend.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/replay/headless_game.hpp"

namespace {

TEST(DrawnFrameHeapUse, TheBusiestLevelDrawnInTheWindowAllocatesNothingOfItsOwnOnceWarm) {
    engine::InitQuietLog();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto dir = std::filesystem::temp_directory_path() / "nightshift-alloc-drawn";
    std::filesystem::remove_all(dir);
    HeadlessGame::Options options;
    options.dataDir = dir;
    options.level = HeadlessGame::BusiestLevel();
    options.trace = false;
    HeadlessGame game(options);
    // The same game, drawn: the window backend takes the null one's place before the first frame.
    engine::Backend::Uninstall();
    auto window = engine::MakeSdlBackend();
    if (!window->Init({"alloc", 540, 960})) GTEST_SKIP() << "no offscreen video here";
    engine::Backend::Install(std::move(window));
    ASSERT_TRUE(game.StepUntilPlaying());
    GamePlayManager* gm = game.level();
    ASSERT_TRUE(gm && gm->mainHero);

    // A few steps each way along the start, where no coin or guard comes.
    auto walk = [](int frame) {
        if (frame % 20 != 0) return;
        bool right = (frame / 20) % 2 == 0;
        engine::Input::QueueKey(right ? engine::Key::Left : engine::Key::Right, false);
        engine::Input::QueueKey(right ? engine::Key::Right : engine::Key::Left, true);
    };
    // Warm up past the music's delayed start and the first draws (textures made once).
    int frame = 0;
    for (; frame < 240; ++frame) {
        walk(frame);
        game.Step();
    }
    const uint64_t shownBefore = engine::Backend::current()->presentCount();
    size_t before = OwnAllocationCount();
    size_t beforeAll = AllocationCount();
    for (int i = 0; i < 300; ++i, ++frame) {
        walk(frame);
        game.Step();
    }
    size_t drawn = OwnAllocationCount() - before;
    // The offscreen driver's software GL allocates inside its own calls on every frame; only
    // the game's own allocations are the game's to avoid.
    EXPECT_EQ(drawn, 0u) << "heap allocations by the game in 300 drawn frames (the driver made "
                         << AllocationCount() - beforeAll - drawn << ")";
    EXPECT_EQ(engine::Backend::current()->presentCount() - shownBefore, 300u);
    EXPECT_EQ(gm->gameStatus, GameStatus::Playing);
    EXPECT_TRUE(gm->mainHero->GetComponent<engine::Collider>()->isActiveAndEnabled());

    game.Stop();
    std::filesystem::remove_all(dir);
}

}  // namespace
