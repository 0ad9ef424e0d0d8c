// One drawn frame of the busiest level in the window backend (SDL's offscreen driver, the
// renderer it picks), with the HUD's direction buttons and ten labels whose text changes every
// frame, as a clock and counters do. Counters: draw calls, texture uploads and sprites of the
// last frame.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench_folder.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/render/backend.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/replay/headless_game.hpp"

namespace {

// Stacks the labels down the canvas 90 units apart, the first at -120 and the tenth at -930.
// Without a "Canvas" object the list comes back empty, and the caller's text loop then does
// nothing.
std::vector<engine::Text*> AddLabels(int count) {
    std::vector<engine::Text*> labels;
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    if (!canvas) return labels;
    for (int i = 0; i < count; ++i) {
        auto* go = engine::GameObject::Create("Label");
        go->transform().SetParent(&canvas->transform(), false);
        go->AddComponent<engine::RectTransform>()->Place({0.5f, 1.0f}, {0.0f, -120.0f - 90.0f * i},
                                                         {900, 80});
        auto* label = go->AddComponent<engine::Text>();
        label->fontSize = i == 0 ? 72.0f : 44.0f;
        label->font = i == 0 ? "Fonts/Comfortaa-Bold" : "Fonts/Lato-Regular";
        label->alignment = engine::TextAnchor::MiddleCenter;
        labels.push_back(label);
    }
    return labels;
}

// The argument picks what is drawn over the level: 0 switches the whole canvas off, 1 keeps it and
// adds ten labels, 2 keeps it without labels. Comparing 1 with 2 gives the cost of the changing
// text, and 2 with 0 that of the HUD.
void BM_DrawnFrameBusiestLevel(benchmark::State& state) {
    engine::InitQuietLog();
    // Set before the game opens its window. The last argument, 0, leaves a driver already chosen
    // in the environment in place.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const bool withUi = state.range(0) != 0;
    HeadlessGame::Options o;
    o.dataDir = BenchFolder("nightshift-draw-bench");
    o.level = HeadlessGame::BusiestLevel();
    o.trace = false;
    o.window = true;
    HeadlessGame game(o);
    if (!game.running()) {
        state.SkipWithError("no window (offscreen video) here");
        return;
    }
    if (!game.StepUntilPlaying()) {
        state.SkipWithError("level did not start");
        return;
    }
    GamePlayManager* gm = game.level();
    std::vector<engine::Text*> labels;
    if (withUi) {
        labels = AddLabels(state.range(0) == 2 ? 0 : 10);
    } else if (engine::GameObject* canvas = engine::GameObject::Find("Canvas")) {
        canvas->SetActive(false);
    }
    char text[64];
    int frame = 0;
    engine::Input::QueueKey(engine::Key::Right, true);
    for (auto _ : state) {
        ++frame;
        // Every 20 frames the held key is released and the opposite one pressed: at frame 20 Right
        // gives way to Left, at frame 40 Left to Right.
        if (frame % 20 == 0) {
            bool right = (frame / 20) % 2 == 0;
            engine::Input::QueueKey(right ? engine::Key::Left : engine::Key::Right, false);
            engine::Input::QueueKey(right ? engine::Key::Right : engine::Key::Left, true);
        }
        for (size_t i = 0; i < labels.size(); ++i) {
            // The number moves on once in six frames, and the offset of 7 per label keeps the
            // labels' numbers apart.
            int n = (frame / 6 + static_cast<int>(i) * 7) % 10000;
            // Label 0 shows minutes and seconds: at frame 600 n is 100, giving "01:40". The other
            // formats take only n, and printf ignores the argument left over.
            std::snprintf(text, sizeof text,
                          i == 0 ? "%02d:%02d" : "<color=#ffc640>%d</color> coins",
                          i == 0 ? n / 60 % 60 : n, n % 60);
            labels[i]->SetText(text);
        }
        // Winds the level's clock back so that it doesn't run out, however many iterations the
        // benchmark makes.
        if (gm->timeInGame < 30) gm->timeInGame = 240;
        game.Step();
    }
    engine::RenderStats s = engine::Backend::current()->lastFrameStats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["uploads"] = s.textureUploads;
    state.counters["sprites"] = s.sprites;
    state.counters["ui_triangles"] = s.uiTriangles;
}
BENCHMARK(BM_DrawnFrameBusiestLevel)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("hud_and_labels")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
