#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include "app/web_probe.hpp"
#include "common/trace.hpp"
#include "engine/assets/resources.hpp"
#include "engine/audio/audio_backend.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/frame_pacer.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/startup_clock.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/background_writer.hpp"
#include "engine/platform/data_folder.hpp"
#include "engine/platform/memory.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/render/backend.hpp"
#include "engine/ui/ui_warm_up.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/progress/player_data.hpp"
#include "game/replay/replay.hpp"
#include "game/world/const.hpp"
#include "scenes/scenes.hpp"
#include "scenes/services_setup.hpp"
#include "services/services_config.hpp"
#include "ui/screens/home_ui_manager.hpp"

namespace {

// Preference keys of the window's size, kept from one run to the next.
constexpr std::string_view kWindowWidth = "window_width";
constexpr std::string_view kWindowHeight = "window_height";

// Set by SIGTERM and SIGINT: the loop ends after the frame and progress is saved, as on a
// window close.
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void OnStopSignal(int) {
    g_stopSignal = 1;
}

// Every way out keeps the player's progress: whatever the record holds in memory is written.
void SaveOnExit() {
    if (PlayerData::Instance) PlayerData::Instance->Save();
}

struct Options {
    bool headless = false;
    bool fullscreen = false;
    long frames = -1;
    double frameTime = 0.0;
    std::string dataDir;
    std::string levelText;
    int level = -1;
    std::string replay;
    std::string record;
    std::string screenshot;
    bool trace = false;
    bool stats = false;
    double fps = 60.0;
};

#ifdef __EMSCRIPTEN__
// In memory only (the page's /tmp): what the game writes that is no saved game.
constexpr const char* kWebScratchFolder = "/tmp/nightshift";
#endif

// In the browser every trace line goes to the console, marked so a page test can pick the
// trace out of everything else the page logs.
#ifdef __EMSCRIPTEN__
constexpr std::string_view kTracePrefix = "trace: ";
#else
constexpr std::string_view kTracePrefix = "";
#endif

int Refuse(const std::string& message) {
    std::fprintf(stderr, "nightshift: %s\n", message.c_str());
    return 1;
}

// A folder of its own under the temporary folder, for one playback; empty (with the reason in
// `error`) when none can be made.
std::filesystem::path FreshReplayFolder(std::string& error) {
    std::error_code ec;
    const auto temp = std::filesystem::temp_directory_path(ec);
    if (ec) {
        error = "no temporary folder for the replay's data (" + ec.message() +
                "): set TMPDIR to a folder, or give --data-dir";
        return {};
    }
    const auto base = temp / "nightshift-replay";
    std::filesystem::create_directories(base, ec);
    std::string templ = (base / "run-XXXXXX").string();
    if (!mkdtemp(templ.data())) {
        error = "cannot make a folder for the replay's data under " + base.string() + " (" +
                std::error_code(errno, std::generic_category()).message() + "): give --data-dir";
        return {};
    }
    return templ;
}

std::string LevelRange(int levels) {
    return "--level takes a level number from 1 to " + std::to_string(levels);
}

int PlayReplay(const Options& opt, int levels) {
    engine::InitConsoleLog();
    spdlog::set_level(spdlog::level::warn);
    auto replay = LoadReplayFile(opt.replay);
    if (!replay) return Refuse(replay.Error());
    if (opt.level >= 0) replay->level = opt.level;
    if (replay->level >= levels) {
        return Refuse("the replay plays level " + std::to_string(replay->level + 1) +
                      ", which is not a level of this game: " + LevelRange(levels));
    }
    if (opt.frameTime > 0) replay->frameTime = opt.frameTime;
    if (opt.frames >= 0) replay->frames = static_cast<uint64_t>(opt.frames);
    const bool fresh = opt.dataDir.empty();
    std::filesystem::path dir;
    std::string error;
    if (fresh) {
        dir = FreshReplayFolder(error);
    } else if (engine::EnsureDataFolder(opt.dataDir, &error)) {
        dir = opt.dataDir;
    }
    // Without a folder of its own the store would fall back to memory and the services to the
    // player's real data folder: a replay never touches the saved game, so it does not run.
    if (dir.empty()) return Refuse(error);
    ReplayRunOptions run{dir};
    size_t streamed = 0;
    if (!opt.headless) {
        // In the window, at the recording's own speed; closing the window stops it.
        run.window = true;
        auto next = std::chrono::steady_clock::now();
        run.afterFrame = [next, frameTime = replay->frameTime]() mutable {
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(frameTime));
            std::this_thread::sleep_until(next);
            return !engine::Engine::quitRequested();
        };
    } else {
        // Headless replays may run long: each line goes out as it is made.
        run.onLine = [&streamed](const std::string& line) {
            std::cout << kTracePrefix << line << '\n';
            ++streamed;
        };
    }
    auto lines = RunReplay(*replay, run);
    if (run.window && lines.empty()) {
        std::fprintf(stderr,
                     "nightshift: no window could be opened; add --headless to print the "
                     "replay's trace without one\n");
        if (fresh) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
        return 1;
    }
    for (const auto& line : lines) std::cout << kTracePrefix << line << '\n';
#ifdef __EMSCRIPTEN__
    // The page stays open after a replay: this tells a watcher the trace is whole.
    std::cout << "replay: finished, " << streamed + lines.size() << " trace lines\n";
#endif
    std::cout.flush();
    if (fresh) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    return std::cout ? 0 : 1;
}

// The player counts levels from 1; anything else, or a level the game does not have, is refused.
std::optional<int> ParseLevel(const std::string& text, int levels) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < 1 || value > levels) {
        return std::nullopt;
    }
    return value - 1;
}

// One frame of the game in the window, timed by the clock unless a fixed frame time is given.
struct FrameLoop {
    using Clock = std::chrono::steady_clock;
    double fixedFrameTime = 0.0;
    Clock::time_point last = Clock::now();
    // Frame cost report (the page's own measurement): every kStatsFrames frames, the mean and
    // the longest time one step took, to standard output.
    bool stats = false;
    static constexpr int kStatsFrames = 600;
    int statsFrames = 0;
    double statsTotal = 0.0;
    double statsLongest = 0.0;
    bool firstFrameShown = false;

    void Step() {
        double dt = fixedFrameTime;
        const auto start = Clock::now();
        if (dt <= 0.0) {
            dt = std::min(kMaxFrameTime, std::chrono::duration<double>(start - last).count());
            last = start;
        }
        engine::Engine::Step(dt);
        if (!firstFrameShown) {
            firstFrameShown = true;
#ifdef __EMSCRIPTEN__
            EM_ASM({
                if (Module.firstFrameShown) Module.firstFrameShown();
            });
#endif
        }
        if (stats) Measure(std::chrono::duration<double>(Clock::now() - start).count());
#ifdef __EMSCRIPTEN__
        if (engine::Engine::quitRequested()) emscripten_cancel_main_loop();
#endif
    }

    void Measure(double seconds) {
        statsTotal += seconds;
        statsLongest = std::max(statsLongest, seconds);
        if (++statsFrames < kStatsFrames) return;
        std::printf("frame time: mean %.2f ms, longest %.2f ms over %d frames\n",
                    statsTotal * 1000.0 / statsFrames, statsLongest * 1000.0, statsFrames);
        std::fflush(stdout);
        statsFrames = 0;
        statsTotal = statsLongest = 0.0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    engine::KeepBigBlocksApart();
    Options opt;
    CLI::App app{"Nightshift: take every coin, then the key, and don't get caught."};
    app.add_flag("--headless", opt.headless, "Run without a window or audio device");
    app.add_option("--frames", opt.frames, "Stop after N frames")
        ->check(CLI::Range(0L, static_cast<long>(kMaxFrames)));
    app.add_option("--frame-time", opt.frameTime,
                   "Fixed frame time in seconds, up to 0.1 (default: measured)")
        ->check(CLI::Range(kMinFrameTime, kMaxFrameTime));
    app.add_option("--fps", opt.fps,
                   "Frames a second the window keeps to when the display does not (0: no limit)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--data-dir", opt.dataDir, "Folder for the saved game and logs");
    app.add_option("--level", opt.levelText, "Start level N (1 is the first)");
    app.add_flag("--fullscreen", opt.fullscreen, "Start fullscreen (F11 switches)");
    app.add_option("--replay", opt.replay,
                   "Play a replay in the window at its own speed (headless with --headless) and "
                   "print its event trace")
        ->check(CLI::ExistingFile);
    app.add_option("--record", opt.record, "Write a replay of this play to FILE");
    app.add_option("--screenshot", opt.screenshot,
                   "Save a picture of the last frame (with --frames) to FILE");
    app.add_flag("--trace", opt.trace, "Print the event trace of the play as it happens");
    app.add_flag("--stats", opt.stats, "Print the mean and longest frame time every 600 frames");
    CLI11_PARSE(app, argc, argv);
    const int levels = engine::Resources::CountText("MapConfig");
    if (!opt.levelText.empty()) {
        const auto level = ParseLevel(opt.levelText, levels);
        if (!level) return Refuse(LevelRange(levels));
        opt.level = *level;
    }

    if (!opt.replay.empty()) return PlayReplay(opt, levels);

    std::filesystem::path dir =
        opt.dataDir.empty() ? engine::DefaultDataFolder() : std::filesystem::path(opt.dataDir);
    std::string err;
    if (!dir.empty() && engine::EnsureDataFolder(dir, &err)) {
#ifdef __EMSCRIPTEN__
        // The data folder is written back to IndexedDB after every save, whole: the log (the
        // browser's console has it) and the desktop stand-ins' event files, which nobody can
        // read there, stay out of it, in memory, so a save carries only the saved game.
        engine::InitConsoleLog();
        SetServicesDataFolder(kWebScratchFolder);
#else
        engine::InitLog(dir);
#endif
        engine::PlayerPrefs::Open(dir);
    } else {
        engine::InitConsoleLog();
        spdlog::warn("no data folder ({}); progress will not be kept",
                     err.empty() ? "none found" : err);
    }

    std::unique_ptr<engine::Backend> backend;
    engine::WindowConfig window;
    if (!opt.headless) {
        backend = engine::MakeSdlBackend();
        window.fullscreen = opt.fullscreen;
        // The size the window had when the game last closed, if it is a sane one.
        int w = engine::PlayerPrefs::GetInt(kWindowWidth, 0);
        int h = engine::PlayerPrefs::GetInt(kWindowHeight, 0);
        if (w >= 180 && h >= 320 && w <= 16384 && h <= 16384) {
            window.width = w;
            window.height = h;
        }
    } else {
        window = {"Nightshift", 1080, 1920};
        backend = engine::MakeNullBackend();
    }
    // Most of the wait for the first frame is the window's and the GL driver's start. In a
    // window of a known size the first scene is built before it, and laid out and drawn at
    // that size on a thread of its own while the window opens; fullscreen, the size is only
    // known once it is open, and without threads there is nothing to gain.
    const bool warmUp = !opt.headless && !opt.fullscreen && engine::UiWarmUp::available();
    auto noWindow = [] {
        std::fprintf(stderr,
                     "nightshift: no window could be opened (see the log above); run with "
                     "--headless to play without one\n");
    };
    if (!warmUp) {
        if (!backend->Init(window)) {
            noWindow();
            engine::PlayerPrefs::Close();
            return 1;
        }
        engine::Backend::Install(std::move(backend));
        engine::StartupClock::Mark("window");
    }
    // In the window, a level's pictures are decoded beside the frames, so it starts smoothly.
    // Headless runs keep loading at once: their frames must not depend on a thread's speed; nor
    // may a recording's, whose playback loads at once and must meet its input at the same
    // frames of play.
    engine::Resources::SetBackgroundLoading(!opt.headless && opt.record.empty());
    // Saves in play (a win, a coin total) are written by a writer thread in the window, so the
    // disk's syncs never hold a frame up; headless runs write at once, in step with the trace.
    engine::BackgroundWriter::SetEnabled(!opt.headless);
    engine::AudioBackend::Install(opt.headless ? engine::MakeNullAudio() : engine::MakeSdlAudio());

    // A recorded play runs at a fixed frame time, so that playing it back moves the same way.
    Replay recording;
    bool recordingOn = !opt.record.empty();
    if (recordingOn) {
        if (opt.frameTime <= 0) opt.frameTime = 1.0 / 60.0;
        recording.frameTime = opt.frameTime;
        recording.seed = 1;
        if (engine::PlayerPrefs::HasKey(Const::Player_Data)) {
            recording.player = engine::PlayerPrefs::GetString(Const::Player_Data);
        }
        engine::Engine::AddHook(engine::Phase::Pointer, [&recording] {
            for (const auto& e : engine::Input::Events()) {
                if (auto ev = FromInputEvent(e, engine::Time::frameCount(),
                                             engine::Input::screenSize())) {
                    recording.events.push_back(*ev);
                }
            }
        });
    }
    if (opt.trace) {
        Trace::Enable(
            [](const std::string& line) { std::cout << kTracePrefix << line << std::endl; });
    }
    engine::Random::Seed(recording.seed);
    if (opt.level >= 0) GameLaunch::startLevel = opt.level;

    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
    InstallDesktopServices();

    RegisterScenes();
    recording.firstRun = FirstScene() == Const::Tutorials;
    engine::SceneManager::LoadScene(FirstScene());
    engine::SceneManager::ApplyPendingLoad();
    engine::StartupClock::Mark("scene");
    if (warmUp) {
        engine::UiWarmUp warm;
        warm.Start({static_cast<float>(window.width), static_cast<float>(window.height)},
                   {engine::kWindowIcon});
        window.leaveInputSize = true;
        const bool opened = backend->Init(window);
        warm.Finish();
        if (!opened) {
            noWindow();
            engine::Engine::Shutdown();
            engine::AudioBackend::Install(nullptr);
            engine::PlayerPrefs::Close();
            engine::BackgroundWriter::SetEnabled(false);
            return 1;
        }
        engine::Input::SetScreenSize(backend->screenSize());
        engine::Backend::Install(std::move(backend));
        engine::StartupClock::Mark("window");
    }

#ifdef __EMSCRIPTEN__
    // The browser owns the loop: each animation frame runs one step and hands control back.
    // Nothing after this point runs; the page lives until it is closed.
    static FrameLoop loop;
    loop.stats = opt.stats;
    loop.last = FrameLoop::Clock::now();
    InstallWebProbe();
    // A phone closes a page it has hidden whenever it likes: hiding it is the way out.
    emscripten_set_visibilitychange_callback(
        nullptr, false, [](int, const EmscriptenVisibilityChangeEvent* event, void*) -> EM_BOOL {
            if (event->hidden) SaveOnExit();
            return false;
        });
    emscripten_set_main_loop([] { loop.Step(); }, 0, 0);
    return 0;
#else
    FrameLoop loop;
    loop.fixedFrameTime = opt.frameTime;
    loop.stats = opt.stats;
    // Headless runs go as fast as they can; a window waits for its next frame.
    bool homeReported = false;
    engine::FramePacer pacer(opt.headless ? 0.0 : opt.fps);
    for (long frame = 0; opt.frames < 0 || frame < opt.frames; ++frame) {
        loop.Step();
        engine::StartupClock::Mark("first frame");
        if (!homeReported && HomeUIManager::_this && HomeUIManager::_this->interactive()) {
            // The frame just drawn shows a home screen that takes a tap.
            homeReported = true;
            engine::StartupClock::Mark("interactive");
            const std::string parts = engine::StartupClock::Summary();
            const double ms = engine::StartupClock::At("interactive");
            spdlog::info("home screen interactive {:.1f} ms after start ({})", ms, parts);
            // The start-up probe in bench/ reads this line.
            if (opt.stats) {
                std::printf("start-up: home interactive %.1f ms after start (%s)\n", ms,
                            parts.c_str());
                std::fflush(stdout);
            }
        }
        if (engine::Engine::quitRequested() || g_stopSignal) break;
        pacer.Wait();
    }
    if (g_stopSignal) spdlog::info("stopped by a signal; progress saved");
    SaveOnExit();
    int status = 0;
    if (!opt.screenshot.empty() && !engine::Backend::current()->CaptureScreen(opt.screenshot)) {
        spdlog::error("could not save a screenshot to {}", opt.screenshot);
        status = 1;
    }
    engine::Vec2 windowed = engine::Backend::current()->windowedSize();
    if (windowed.x > 0 && windowed.y > 0) {
        engine::PlayerPrefs::SetInt(kWindowWidth, static_cast<int>(windowed.x));
        engine::PlayerPrefs::SetInt(kWindowHeight, static_cast<int>(windowed.y));
        engine::PlayerPrefs::Save();
    }
    engine::Engine::Shutdown();
    engine::AudioBackend::Install(nullptr);
    engine::Backend::Uninstall();

    if (recordingOn) {
        recording.level = GamePlayManager::lastPlayedLevel;
        std::ofstream out(opt.record, std::ios::binary);
        out << ReplayToJson(recording);
        if (!out) {
            spdlog::error("could not write the replay to {}", opt.record);
            status = 1;
        }
    }
    engine::PlayerPrefs::Close();
    engine::BackgroundWriter::SetEnabled(false);
    return status;
#endif
}
