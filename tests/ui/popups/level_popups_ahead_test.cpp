// The level gets its popups' drawing ready while it plays: in a real window (SDL's offscreen
// driver) the pause popup is prepared a piece a frame once play has gone on a while, from a copy
// nobody sees, so the frame it opens in draws no new picture or glyph and sends nothing to the
// GPU, and it still shows at once.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/backend.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/replay/headless_game.hpp"
#include "ui/popups/pause_popup.hpp"
#include "ui/screens/game_play_ui_manager.hpp"
#include "ui/screens/level_popups_ahead.hpp"

namespace {

int PausePopupsInScene() {
    int n = 0;
    for (const auto& object : engine::Scene::Get().objects()) {
        if (!object->destroyRequested() && object->GetComponent<VelPlugins::PausePopup>()) ++n;
    }
    return n;
}

TEST(LevelPopupsAhead, ThePausePopupOpensWithNothingLeftToDrawOrSend) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::InitQuietLog();
    const auto dir = std::filesystem::temp_directory_path() /
                     ("nightshift-popups-ahead-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    HeadlessGame::Options options;
    options.dataDir = dir;
    options.trace = false;
    options.window = true;
    {
        HeadlessGame game(options);
        if (!game.running()) GTEST_SKIP() << "no offscreen video here";
        ASSERT_TRUE(game.StepUntilPlaying());
        engine::GameObject* hud = engine::GameObject::Find("GamePlayUIManager");
        ASSERT_NE(hud, nullptr);
        auto* ahead = hud->GetComponent<LevelPopupsAhead>();
        ASSERT_NE(ahead, nullptr);
        int frames = 0;
        for (; frames < 600 && !ahead->pausePrepared(); ++frames) game.Step();
        ASSERT_TRUE(ahead->pausePrepared());
        EXPECT_GE(frames, static_cast<int>(LevelPopupsAhead::kPrepareAfterFrames) - 1)
            << "not in the frames of the level's start";
        game.Step();
        EXPECT_EQ(PausePopupsInScene(), 0) << "the unseen copy is gone";
        EXPECT_FALSE(VelPlugins::PausePopup::Exists());

        game.level()->playUIManager->Setting();
        game.Step();
        ASSERT_TRUE(VelPlugins::PausePopup::Exists());
        EXPECT_TRUE(VelPlugins::PausePopup::Instance()->IsShowed());
        EXPECT_EQ(PausePopupsInScene(), 1);
        const engine::RenderStats stats = engine::Backend::current()->lastFrameStats();
        EXPECT_GT(stats.uiTriangles, 0);
        EXPECT_EQ(stats.textureUploads, 0) << "the opening frame made or sent a texture";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
