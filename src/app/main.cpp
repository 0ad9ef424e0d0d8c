#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/audio_backend.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/backend.hpp"
#include "scenes/scenes.hpp"

namespace {

struct Options {
    bool headless = false;
    long frames = -1;
    double frameTime = 0.0;
    std::string dataDir;
};

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    CLI::App app{"Nightshift: take every coin, then the key, and don't get caught."};
    app.add_flag("--headless", opt.headless, "Run without a window or audio device");
    app.add_option("--frames", opt.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    app.add_option("--frame-time", opt.frameTime, "Fixed frame time in seconds (default: measured)")
        ->check(CLI::PositiveNumber);
    app.add_option("--data-dir", opt.dataDir, "Folder for the saved game and logs");
    CLI11_PARSE(app, argc, argv);

    std::unique_ptr<engine::Backend> backend;
    if (!opt.headless) {
        backend = engine::MakeSdlBackend();
        if (!backend->Init({})) {
            spdlog::error("no window could be opened; run with --headless to play without one");
            return 1;
        }
    } else {
        backend = engine::MakeNullBackend();
        backend->Init({"Nightshift", 1080, 1920});
    }
    engine::Backend::Install(std::move(backend));
    engine::AudioBackend::Install(opt.headless ? engine::MakeNullAudio() : engine::MakeSdlAudio());

    RegisterScenes();
    engine::SceneManager::LoadScene(FirstScene());
    engine::SceneManager::ApplyPendingLoad();

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (long frame = 0; opt.frames < 0 || frame < opt.frames; ++frame) {
        double dt = opt.frameTime;
        if (dt <= 0.0) {
            auto now = Clock::now();
            dt = std::min(0.1, std::chrono::duration<double>(now - last).count());
            last = now;
        }
        engine::Engine::Step(dt);
        if (engine::Engine::quitRequested()) break;
    }
    engine::Engine::Shutdown();
    engine::AudioBackend::Install(nullptr);
    engine::Backend::Uninstall();
    return 0;
}
