// Heap use and texture uploads of steady drawn frames: the busiest level in a real window
// (SDL's offscreen driver) with the HUD's buttons and ten labels whose numbers change.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "alloc/counting_allocator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/backend.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/replay/headless_game.hpp"

#include "alloc/heap_test_game.hpp"

namespace {

TEST(DrawnFrameHeapUse, SteadyDrawnFramesAllocateAndUploadNothing) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    HeadlessGame::Options options = HeapTestOptions("nightshift-alloc-drawn");
    options.window = true;
    HeadlessGame game(options);
    if (!game.running()) GTEST_SKIP() << "no offscreen video here";
    ASSERT_TRUE(game.StepUntilPlaying());
    GamePlayManager* gm = game.level();
    // The hero's collider stays on; the walk along the start meets no coin and no guard.
    engine::Collider* heroCollider = gm->mainHero->GetComponent<engine::Collider>();
    ASSERT_TRUE(heroCollider->isActiveAndEnabled());

    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    std::vector<engine::Text*> labels;
    for (int i = 0; i < 10; ++i) {
        auto* go = engine::GameObject::Create("Label");
        go->transform().SetParent(&canvas->transform(), false);
        go->AddComponent<engine::RectTransform>()->Place({0.5f, 1.0f}, {0.0f, -120.0f - 90.0f * i},
                                                         {900, 80});
        auto* label = go->AddComponent<engine::Text>();
        label->alignment = engine::TextAnchor::MiddleCenter;
        labels.push_back(label);
    }
    char text[64];
    auto frame = [&](int f) {
        for (size_t i = 0; i < labels.size(); ++i) {
            int n = (f + static_cast<int>(i) * 7) % 1000;
            std::snprintf(text, sizeof text, "<color=#ffc640>%03d</color> coins", n);
            labels[i]->SetText(text);
        }
        if (f % 20 == 0) {
            bool right = (f / 20) % 2 == 0;
            engine::Input::QueueKey(right ? engine::Key::Left : engine::Key::Right, false);
            engine::Input::QueueKey(right ? engine::Key::Right : engine::Key::Left, true);
        }
        engine::Engine::Step(1.0 / 60.0);
    };
    // Warm up: every digit drawn once, the music started.
    int f = 0;
    for (; f < 240; ++f) frame(f);

    size_t before = OwnAllocationCount();
    size_t beforeAll = AllocationCount();
    int uploads = 0, drawCalls = 0;
    for (int i = 0; i < 300; ++i, ++f) {
        frame(f);
        engine::RenderStats s = engine::Backend::current()->lastFrameStats();
        uploads += s.textureUploads;
        drawCalls = s.drawCalls;
    }
    // The offscreen driver's software GL allocates inside its own calls on every frame; only
    // the game's own allocations are the game's to avoid.
    const size_t own = OwnAllocationCount() - before;
    EXPECT_EQ(own, 0u) << "heap allocations by the game in 300 drawn frames (the driver made "
                       << AllocationCount() - beforeAll - own << ")";
    EXPECT_TRUE(heroCollider->isActiveAndEnabled());
    EXPECT_EQ(gm->mainHero->coinTakeCurrentLevel, 0) << "the walk was to take no coin";
    EXPECT_EQ(uploads, 0) << "texture uploads in 300 drawn frames";
    // The whole HUD goes out in one draw: the sprites' runs and one for the UI's atlas.
    EXPECT_LE(drawCalls, 12);
    EXPECT_GT(engine::Backend::current()->lastFrameStats().uiTriangles, 100);
    game.Stop();
    std::filesystem::remove_all(options.dataDir);
}

}  // namespace
