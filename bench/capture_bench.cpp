// Screen capture of a 1080 x 1920 frame of the busiest level, drawn by the window backend on
// SDL's offscreen driver, the frames paced at 60 a second as the game paces them: how long from
// the ask until the PNG file is complete, and what the frames around it cost beside a plain
// frame. The goal: the file within 100 ms of the ask, and no frame held up by more than one
// frame's time (16.7 ms at 60 frames a second). Measured the way the game had it before (the
// frame read back in three parts, libpng on one thread; bench/baseline) and the way it has it
// now, in one run. bench/window/window_probe.cpp measures the same in a real window.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "bench_folder.hpp"
#include "baseline/libpng_writer.hpp"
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
    o.dataDir = BenchFolder("nightshift-bench-capture");
    o.level = HeadlessGame::BusiestLevel();
    o.trace = false;
    return o;
}

// Where the pictures written go: this process's own folder, so two runs at once never write
// over each other's file.
fs::path PictureFolder() {
    static const fs::path dir = [] {
        const fs::path made = BenchFolder("nightshift-bench-pictures");
        fs::create_directories(made);
        return made;
    }();
    return dir;
}

// The game in a 1080 x 1920 offscreen window, the busiest level in play.
bool InWindow(HeadlessGame& game) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto backend = engine::MakeSdlBackend();
    if (!backend->Init({"bench", 1080, 1920})) return false;
    engine::Backend::Install(std::move(backend));
    return game.StepUntilPlaying();
}

// The way captures were made before, and the game's way now.
engine::CaptureSettings Way(bool before) {
    engine::CaptureSettings settings;
    if (before) {
        settings.readParts = 3;
        settings.writer = WritePngWithLibpng;
    }
    return settings;
}

void BM_CaptureFrame(benchmark::State& state) {
    const bool before = state.range(0) == 0;
    state.SetLabel(before ? "before: 3 parts, libpng" : "now");
    HeadlessGame game(Options());
    if (!InWindow(game)) {
        state.SkipWithError("no offscreen window or the level did not start");
        return;
    }
    engine::ScreenCapture::Configure(Way(before));
    const fs::path file = PictureFolder() / "capture.png";
    // A frame and the rest of its 60th of a second, as the game's loop paces it (the renderer
    // draws on threads of its own meanwhile); returns what the frame itself took.
    auto next = Clock::now();
    auto frame = [&] {
        const auto started = Clock::now();
        game.Step();
        const double ms = Ms(started);
        next += std::chrono::microseconds(16667);
        if (next < Clock::now()) next = Clock::now();
        std::this_thread::sleep_until(next);
        return ms;
    };
    for (int i = 0; i < 30; ++i) frame();  // textures made, caches warm
    // The picture a capture's frame is drawn into is made at the first.
    for (auto job = engine::ScreenCapture::CaptureScreenshot(file);
         job->state() == engine::CaptureJob::State::Pending;) {
        frame();
    }
    double plain = 0.0, asked = 0.0, toFile = 0.0, reading = 0.0, encode = 0.0, fileMs = 0.0,
           worstStall = 0.0;
    int n = 0, frames = 0;
    for (auto _ : state) {
        double plainMs = 0.0;
        for (int i = 0; i < 5; ++i) plainMs += frame() / 5.0;
        auto job = engine::ScreenCapture::CaptureScreenshot(file);
        // The frame asked in is drawn; the frames after it read its pixels back and hand them
        // to the writer, which runs beside the frames that follow.
        double askedMs = 0.0, worstMs = 0.0;
        for (int f = 0; f < 60 && job->state() == engine::CaptureJob::State::Pending; ++f) {
            const double ms = frame();
            if (f == 0) askedMs = ms;
            worstMs = std::max(worstMs, ms);
        }
        job->Wait();
        if (job->state() != engine::CaptureJob::State::Written) {
            state.SkipWithError(job->error().c_str());
            break;
        }
        state.SetIterationTime(job->askToFileMs() / 1000.0);
        plain += plainMs;
        asked += askedMs;
        toFile += job->askToFileMs();
        frames += job->readFrames();
        reading += job->readMs();
        encode += job->encodeMs();
        fileMs += job->fileMs();
        worstStall = std::max(worstStall, worstMs - plainMs);
        ++n;
    }
    engine::ScreenCapture::Configure({});
    if (n == 0) return;
    state.counters["ask_to_file_ms"] = toFile / n;
    state.counters["plain_frame_ms"] = plain / n;
    state.counters["asked_frame_ms"] = asked / n;
    state.counters["worst_extra_ms"] = worstStall;
    state.counters["read_frames"] = static_cast<double>(frames) / n;
    state.counters["read_ms"] = reading / n;
    state.counters["encode_ms"] = encode / n;
    state.counters["file_ms"] = fileMs / n;
    fs::remove(file);
}
BENCHMARK(BM_CaptureFrame)
    ->ArgName("now")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The PNG write alone, of a captured 1080 x 1920 frame of play: the writer the game had before
// (libpng on one thread; range -1), and the game's in 1, 2, 4 or 8 bands, or as many as the
// machine has cores (0), what the game uses.
void BM_WritePng(benchmark::State& state) {
    const int bands = static_cast<int>(state.range(0));
    HeadlessGame game(Options());
    if (!InWindow(game)) {
        state.SkipWithError("no offscreen window or the level did not start");
        return;
    }
    engine::ScreenCapture::Configure({});
    engine::Backend::current()->RequestReadback();
    game.Step();
    // The frame's pixels come in parts over the next frames; take the rest at once.
    engine::Backend::current()->FinishReadback();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!engine::Backend::current()->TakeReadback(rgba, w, h)) {
        state.SkipWithError("no pixels read back");
        return;
    }
    const fs::path file = PictureFolder() / "png.png";
    std::string error;
    double encode = 0.0, fileMs = 0.0;
    int n = 0;
    for (auto _ : state) {
        if (bands < 0) {
            error = WritePngWithLibpng(file, w, h, rgba);
        } else {
            engine::PngWriteTimes times;
            if (!engine::WritePngFile(file, w, h, rgba, error, engine::PixelOrder::BGRA, bands,
                                      &times)) {
                error = error.empty() ? "write failed" : error;
            }
            encode += times.encodeMs;
            fileMs += times.fileMs;
        }
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        ++n;
    }
    if (n == 0) return;
    state.SetLabel(bands < 0 ? "before: libpng" : bands == 0 ? "now: a band a core" : "bands");
    if (bands >= 0) {
        state.counters["encode_ms"] = encode / n;
        state.counters["file_ms"] = fileMs / n;
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
    fs::remove(file);
}
BENCHMARK(BM_WritePng)
    ->ArgName("bands")
    ->Arg(-1)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
