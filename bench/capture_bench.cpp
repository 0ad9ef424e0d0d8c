// Screen capture of a 1080 x 1920 frame of the busiest level, drawn by the window backend on
// SDL's offscreen driver: what the frames around it cost beside a plain frame (the frame asked
// in is drawn into a picture of its own, whose pixels are read back a part a frame over the
// next frames), and how long the PNG takes to be written beside the frame loop. The goal: the
// capture and its PNG together under 100 ms, and no frame held up by more than one frame's
// time (16.7 ms at 60 frames a second). bench/window/window_probe.cpp measures the same in a
// real window, with the frame pacing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "engine/assets/png_writer.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/screen_capture.hpp"
#include "engine/render/backend.hpp"
#include "game/replay/headless_game.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

HeadlessGame::Options Options() {
    engine::InitQuietLog();
    HeadlessGame::Options o;
    o.dataDir = fs::temp_directory_path() / "nightshift-bench-capture";
    fs::remove_all(o.dataDir);
    o.level = HeadlessGame::BusiestLevel();
    o.trace = false;
    return o;
}

// The game in a 1080 x 1920 offscreen window, the busiest level in play.
bool InWindow(HeadlessGame& game) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto backend = engine::MakeSdlBackend();
    if (!backend->Init({"bench", 1080, 1920})) return false;
    engine::Backend::Install(std::move(backend));
    return game.StepUntilPlaying();
}

void BM_CaptureFrame(benchmark::State& state) {
    HeadlessGame game(Options());
    if (!InWindow(game)) {
        state.SkipWithError("no offscreen window or the level did not start");
        return;
    }
    const fs::path file = fs::temp_directory_path() / "nightshift-bench-capture.png";
    for (int i = 0; i < 10; ++i) game.Step();  // textures made, caches warm
    double plain = 0.0, asked = 0.0, reading = 0.0, write = 0.0, worstStall = 0.0;
    int n = 0, frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        game.Step();
        const double plainMs = Ms(t0);
        auto job = engine::ScreenCapture::CaptureScreenshot(file);
        // The frame asked in is drawn; the frames after it read its pixels back and hand them
        // to the writer.
        double askedMs = 0.0, worstMs = 0.0, totalMs = 0.0;
        for (int f = 0; f < 30 && !job->pixelsTaken(); ++f) {
            auto t1 = Clock::now();
            game.Step();
            const double ms = Ms(t1);
            if (f == 0) askedMs = ms;
            worstMs = std::max(worstMs, ms);
            totalMs += ms;
            ++frames;
        }
        job->Wait();
        if (job->state() != engine::CaptureJob::State::Written) {
            state.SkipWithError(job->error().c_str());
            break;
        }
        state.SetIterationTime((totalMs + job->writeMs()) / 1000.0);
        plain += plainMs;
        asked += askedMs;
        reading += job->readMs();
        write += job->writeMs();
        worstStall = std::max(worstStall, worstMs - plainMs);
        ++n;
    }
    if (n == 0) return;
    state.counters["plain_frame_ms"] = plain / n;
    state.counters["capture_frame_ms"] = asked / n;
    state.counters["frames_to_pixels"] = static_cast<double>(frames) / n;
    state.counters["read_ms"] = reading / n;
    state.counters["png_write_ms"] = write / n;
    state.counters["worst_extra_ms"] = worstStall;
    fs::remove(file);
}
BENCHMARK(BM_CaptureFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The PNG write alone, of a captured 1080 x 1920 frame of play.
void BM_WritePng(benchmark::State& state) {
    HeadlessGame game(Options());
    if (!InWindow(game)) {
        state.SkipWithError("no offscreen window or the level did not start");
        return;
    }
    engine::Backend::current()->RequestReadback();
    game.Step();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!engine::Backend::current()->TakeReadback(rgba, w, h)) {
        state.SkipWithError("no pixels read back");
        return;
    }
    const fs::path file = fs::temp_directory_path() / "nightshift-bench-png.png";
    std::string error;
    for (auto _ : state) {
        if (!engine::WritePngFile(file, w, h, rgba, error, engine::PixelOrder::BGRA)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
    fs::remove(file);
}
BENCHMARK(BM_WritePng)->Unit(benchmark::kMillisecond);

}  // namespace
