// Cost of opening a popup over the level: making the copy from its template (the whole panel,
// labels and buttons), showing it, and the first frame that lays it out. Each iteration opens
// the pause popup afresh (the last copy is gone), as a press on the pause button does, and
// times only that; the popup is then closed and cleared away outside the timing.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include "bench_folder.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "game/replay/headless_game.hpp"
#include "ui/popups/pause_popup.hpp"
#include "ui/popups/result_popups.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class Popup>
void OpenPopup(benchmark::State& state) {
    engine::InitQuietLog();
    const auto dir = BenchFolder("nightshift-bench-popup");
    HeadlessGame::Options options;
    options.dataDir = dir;
    options.level = 0;
    options.trace = false;
    HeadlessGame game(options);
    game.StepUntilPlaying();
    for (int i = 0; i < 60; ++i) engine::Engine::Step(kFrame);
    for (auto _ : state) {
        const double start = CpuSeconds();
        Popup* popup = Popup::Instance();
        popup->Show();
        engine::Engine::Step(kFrame);
        state.SetIterationTime(CpuSeconds() - start);
        popup->Hide();
        for (int i = 0; i < 40; ++i) engine::Engine::Step(kFrame);
        engine::Time::SetTimeScale(1.0f);
    }
    game.Stop();
    std::filesystem::remove_all(dir);
}

void BM_OpenPausePopup(benchmark::State& state) {
    OpenPopup<VelPlugins::PausePopup>(state);
}
void BM_OpenLosePopup(benchmark::State& state) {
    OpenPopup<VelPlugins::LosePopup>(state);
}

// CPU time of the main thread, as the phone's frame budget counts it.
BENCHMARK(BM_OpenPausePopup)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_OpenLosePopup)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
