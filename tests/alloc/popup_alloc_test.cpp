// Heap use of steady frames with a popup up over the level: the pause popup, open and settled,
// the level stopped behind it.
#include <gtest/gtest.h>

#include <filesystem>

#include "alloc/counting_allocator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/replay/headless_game.hpp"
#include "ui/popups/pause_popup.hpp"
#include "ui/screens/game_play_ui_manager.hpp"

#include "alloc/heap_test_game.hpp"

namespace {

TEST(PopupHeapUse, SteadyFramesWithThePausePopupOpenAllocateNothing) {
    const HeadlessGame::Options options = HeapTestOptions("nightshift-alloc-popup");
    HeadlessGame game(options);
    constexpr double kFrame = 1.0 / 60.0;
    ASSERT_TRUE(game.StepUntilPlaying());
    GamePlayManager* gm = game.level();
    ASSERT_TRUE(gm && gm->playUIManager);
    for (int i = 0; i < 240; ++i) engine::Engine::Step(kFrame);
    gm->playUIManager->Setting();
    // Its motion (0.5 s and the settle) done, the frame is steady.
    for (int i = 0; i < 120; ++i) engine::Engine::Step(kFrame);
    ASSERT_TRUE(VelPlugins::PausePopup::Exists());
    ASSERT_EQ(engine::Time::timeScale(), 0.0f);

    const size_t before = AllocationCount();
    for (int i = 0; i < 600; ++i) engine::Engine::Step(kFrame);
    EXPECT_EQ(AllocationCount() - before, 0u) << "heap allocations in 600 frames with the popup up";
    EXPECT_TRUE(VelPlugins::PausePopup::Instance()->IsShowed());

    game.Stop();
    std::filesystem::remove_all(options.dataDir);
}

}  // namespace
