// The game in its real window (run it under Xvfb or on a desktop), measured from the inside:
//
//   nightshift_window_probe start [LEVEL]   the longest gap between two frames shown while LEVEL
//                                           (1-based; default the busiest) starts from the home
//                                           screen, as a player sees it, the longest in two
//                                           seconds of play after, and the longest while the
//                                           next level starts from that one (bench/level_start.sh
//                                           runs it over several levels and runs)
//   nightshift_window_probe retry [LEVEL]   LEVEL started, then started again as the lose
//                                           popup's retry does: the longest gap between frames
//                                           and the frames until play for each start, and the
//                                           memory (resident and peak) after each
//   nightshift_window_probe levels          plays the start of every level in turn in one process
//                                           and prints the memory after each (resident, of it
//                                           anonymous, and the peak), so growth shows
//   nightshift_window_probe round [LEVEL] [direct]
//                                           the way a player goes: two seconds of the home
//                                           screen, LEVEL (default the busiest) until two
//                                           seconds into play, the pause popup for half a
//                                           second and its way home (with `direct`, home
//                                           straight from play, no popup); prints the memory
//                                           after each, the peak of the whole round and the
//                                           longest frame of each part, and where the resident
//                                           memory lies at its end
//                                           (NIGHTSHIFT_WINDOW_SIZE=WxH for another window;
//                                           NIGHTSHIFT_PROBE_SHOTS=FOLDER to keep the last frame
//                                           of each part)
//                                           (NIGHTSHIFT_PROBE_VERBOSE=1 lists the frames longer
//                                           than a 60 Hz budget)
//   nightshift_window_probe capture [LEVEL] in a 1080 x 1920 window, takes screen captures
//                                           during play, the way the game had it before and
//                                           its way now in turns, and prints the gaps between
//                                           frames around each (the frame asked in and the
//                                           longest of the six after) beside a steady frame,
//                                           and how long each picture took from the ask to its
//                                           file, and where that time went
//
// It runs the desktop frame loop the way the game does (measured frame times, the same pacing).
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "baseline/libpng_writer.hpp"
#include "engine/assets/resources.hpp"
#include "engine/audio/audio_backend.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/platform/background_writer.hpp"
#include "engine/platform/screen_capture.hpp"
#include "engine/prefs/player_prefs.hpp"
#if __has_include("engine/platform/memory.hpp")
#include "engine/platform/memory.hpp"
#endif
#include "engine/render/backend.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/progress/player_data.hpp"
#include "game/replay/headless_game.hpp"
#include "game/world/const.hpp"
#include "scenes/scenes.hpp"
#include "scenes/services_setup.hpp"
#include "ui/popups/pause_popup.hpp"
#include "ui/screens/game_play_ui_manager.hpp"
#if __has_include("engine/core/frame_pacer.hpp")
#include "engine/core/frame_pacer.hpp"
#define PROBE_HAS_PACER 1
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Background loading where this build of the game has it, as the game's window turns it on.
template <class R>
void UseBackgroundLoading(R*) {
    if constexpr (requires { R::SetBackgroundLoading(true); }) R::SetBackgroundLoading(true);
}

// The CPU time of the calling thread, in milliseconds.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Fields of /proc/self/status in megabytes.
double StatusMb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    size_t n = std::string(field).size();
    while (std::getline(in, line)) {
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') {
            return std::strtod(line.c_str() + n + 1, nullptr) / 1024.0;
        }
    }
    return 0.0;
}

// Memory handed out by malloc (the game's and the libraries' that use it, the GL driver's
// textures among them), in megabytes; what else is anonymous is mapped by the libraries
// themselves (the GL driver's threads, its compiled code).
double MallocMb() {
#if defined(__GLIBC__)
    struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
#else
    return 0.0;
#endif
}

// The desktop loop, one frame at a time, with the time between frames shown.
class Loop {
public:
    Loop() : _last(Clock::now()), _shown(_last) {}
    // One frame; returns how long since the previous frame ended.
    double Frame() {
        auto now = Clock::now();
        double dt = std::min(0.1, std::chrono::duration<double>(now - _last).count());
        _last = now;
        engine::Engine::Step(dt);
#ifdef PROBE_HAS_PACER
        _pacer.Wait();
#endif
        auto shown = Clock::now();
        double gap = Ms(shown - _shown);
        _shown = shown;
        return gap;
    }

private:
    Clock::time_point _last;
    Clock::time_point _shown;
#ifdef PROBE_HAS_PACER
    engine::FramePacer _pacer{60.0};
#endif
};

bool Playing() {
    GamePlayManager* gm = GamePlayManager::Instance();
    return gm && gm->gameStatus == GameStatus::Playing;
}

// The longest gap between frames from now until ten frames into play, and the frame play
// began on (-1: never); `skip` frames are left out first (the old level still playing).
struct StartGaps {
    double longest = 0.0;
    long longestAt = 0;
    long playingAt = -1;
};

StartGaps MeasureStart(Loop& loop, bool verbose, long skip, long firstCounted) {
    StartGaps g;
    for (long frame = 0; frame < 1200; ++frame) {
        double gap = loop.Frame();
        if (verbose && gap > 17.5) std::printf("  frame %ld: %.1f ms\n", frame, gap);
        if (frame > skip && g.playingAt < 0 && Playing()) g.playingAt = frame;
        if (frame >= firstCounted && gap > g.longest) {
            g.longest = gap;
            g.longestAt = frame;
        }
        if (g.playingAt >= 0 && frame >= g.playingAt + 10) break;
    }
    return g;
}

int Start(int level) {
    // NIGHTSHIFT_PROBE_VERBOSE=1 lists every frame longer than a 60 Hz budget.
    const bool verbose = std::getenv("NIGHTSHIFT_PROBE_VERBOSE") != nullptr;
    Loop loop;
    // The start runs from the window's second frame (the first frame's gap is the window's own
    // start, not the level's) to ten frames into play.
    const StartGaps first = MeasureStart(loop, verbose, -1, 1);
    if (first.playingAt < 0) {
        std::printf("level %d never started\n", level + 1);
        return 1;
    }
    // Two seconds of play show what a steady frame costs on this machine, for comparison.
    double steady = 0.0;
    long steadyAt = 0;
    for (long frame = 0; frame < 120; ++frame) {
        double gap = loop.Frame();
        if (gap > steady) {
            steady = gap;
            steadyAt = first.playingAt + 11 + frame;
        }
    }
    std::printf(
        "level %d: play from frame %ld; longest gap between frames at the start %.1f ms "
        "(frame %ld), in the next two seconds of play %.1f ms (frame %ld)\n",
        level + 1, first.playingAt, first.longest, first.longestAt, steady, steadyAt);
    // Then the next level, from this one, as the win popup's "next" starts it: the old level's
    // objects and pictures go in the same frame.
    const int count = engine::Resources::CountText("MapConfig");
    const int next = (level + 1) % count;
    PlayerData::Instance->MapPlay = PlayerMap(next, 0);
    engine::SceneManager::LoadScene(Const::GamePlayScene);
    const StartGaps then = MeasureStart(loop, verbose, 2, 0);
    if (then.playingAt < 0) {
        std::printf("level %d never started after level %d\n", next + 1, level + 1);
        return 1;
    }
    std::printf(
        "level %d after level %d: play from frame %ld; longest gap between frames at the start "
        "%.1f ms (frame %ld)\n",
        next + 1, level + 1, then.playingAt, then.longest, then.longestAt);
    return 0;
}

int Retry(int level) {
    const bool verbose = std::getenv("NIGHTSHIFT_PROBE_VERBOSE") != nullptr;
    Loop loop;
    // Prints how the start went; false when play never began.
    auto report = [level](const StartGaps& gaps, const char* which) {
        if (gaps.playingAt < 0) {
            std::printf("level %d never started%s\n", level + 1, which);
            return false;
        }
        std::printf(
            "level %d%s: play from frame %ld; longest gap between frames at the start %.1f ms; "
            "resident %.1f MB, peak %.1f MB\n",
            level + 1, which, gaps.playingAt, gaps.longest, StatusMb("VmRSS"), StatusMb("VmHWM"));
        return true;
    };
    if (!report(MeasureStart(loop, verbose, -1, 1), "")) return 1;
    for (int frame = 0; frame < 60; ++frame) loop.Frame();
    engine::SceneManager::LoadScene(Const::GamePlayScene);
    return report(MeasureStart(loop, verbose, 2, 0), " again") ? 0 : 1;
}

// Where the resident memory lies, from /proc/self/smaps: the GL driver's code (LLVM, which
// the software driver compiles its shaders with, and Mesa itself), the rest of the libraries
// and the program, the X server's shared picture of the window, and the anonymous memory:
// malloc's (its main heap, the heaps of other threads, and the blocks it maps on their own),
// the code the driver compiled, the threads' stacks and what else the libraries map.
struct Breakdown {
    double llvm = 0, mesa = 0, libraries = 0, shared = 0;  // file-backed and shared, MB
    double llvmAnon = 0, mesaAnon = 0, librariesAnon = 0;  // their written data pages
    double mainHeap = 0, anonymous = 0, compiled = 0, stacks = 0;
};

Breakdown ReadBreakdown() {
    Breakdown b;
    std::ifstream in("/proc/self/smaps");
    std::string line, name, perms;
    unsigned long long start = 0, end = 0;
    bool stackGuard = false;  // the mapping before was a thread stack's guard page
    bool guarded = false;
    while (std::getline(in, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
            line.find('-') < line.find(' ')) {
            char p[8] = {};
            int at = 0;
            std::sscanf(line.c_str(), "%llx-%llx %7s %*s %*s %*s %n", &start, &end, p, &at);
            perms = p;
            name = at > 0 && static_cast<size_t>(at) <= line.size() ? line.substr(at) : "";
            guarded = stackGuard;
            stackGuard = name.empty() && perms == "---p" && end - start == 4096;
            continue;
        }
        const bool rss = line.compare(0, 4, "Rss:") == 0;
        const bool anon = line.compare(0, 10, "Anonymous:") == 0;
        if (!rss && !anon) continue;
        const double mb = std::strtod(line.c_str() + (rss ? 4 : 10), nullptr) / 1024.0;
        const bool file = !name.empty() && name[0] == '/';
        if (file) {
            const bool isLlvm = name.find("libLLVM") != std::string::npos;
            const bool isMesa = name.find("/dri/") != std::string::npos ||
                                name.find("libgallium") != std::string::npos ||
                                name.find("libglapi") != std::string::npos ||
                                name.find("_mesa") != std::string::npos;
            if (perms.find('s') != std::string::npos) {
                if (rss) b.shared += mb;
            } else if (rss) {
                (isLlvm ? b.llvm : isMesa ? b.mesa : b.libraries) += mb;
            } else {
                (isLlvm ? b.llvmAnon : isMesa ? b.mesaAnon : b.librariesAnon) += mb;
            }
            continue;
        }
        if (!anon) continue;
        if (name == "[heap]") {
            b.mainHeap += mb;
        } else if (name == "[stack]" || guarded) {
            b.stacks += mb;
        } else if (perms.find('x') != std::string::npos) {
            b.compiled += mb;
        } else {
            b.anonymous += mb;
        }
    }
    // File mappings' resident pages hold their written ones too.
    b.llvm -= b.llvmAnon;
    b.mesa -= b.mesaAnon;
    b.libraries -= b.librariesAnon;
    return b;
}

void PrintBreakdown(const char* when) {
    const Breakdown b = ReadBreakdown();
    std::printf("where the resident memory lies %s (MB)\n", when);
    std::printf("  GL driver, LLVM: code %.1f, written data %.1f\n", b.llvm, b.llvmAnon);
    std::printf("  GL driver, Mesa: code %.1f, written data %.1f\n", b.mesa, b.mesaAnon);
    std::printf("  other libraries and the program: code %.1f, written data %.1f\n", b.libraries,
                b.librariesAnon);
    std::printf("  shared with the X server (the window's picture): %.1f\n", b.shared);
    std::printf("  malloc's main heap: %.1f\n", b.mainHeap);
    std::printf("  other anonymous (other threads' malloc heaps, blocks mapped alone): %.1f\n",
                b.anonymous);
    std::printf("  code the driver compiled: %.1f; thread stacks: %.1f\n", b.compiled, b.stacks);
#if defined(__GLIBC__)
    struct mallinfo2 m = mallinfo2();
    constexpr double kMb = 1024.0 * 1024.0;
    std::printf(
        "  malloc: %.1f in use (%.1f of it in %zu blocks mapped alone), %.1f free in its heaps\n",
        static_cast<double>(m.uordblks + m.hblkhd) / kMb, static_cast<double>(m.hblkhd) / kMb,
        static_cast<size_t>(m.hblks), static_cast<double>(m.fordblks) / kMb);
#endif
}

int Levels() {
    Loop loop;
    const int count = engine::Resources::CountText("MapConfig");
    double first = 0.0;
    std::printf(
        "level  resident MB  anonymous MB  of it malloc MB  peak MB  highest in the level MB "
        "(frame)\n");
    for (int level = 0; level < count; ++level) {
        if (level > 0) {
            PlayerData::Instance->MapPlay = PlayerMap(level, 0);
            engine::SceneManager::LoadScene(Const::GamePlayScene);
        }
        long playingAt = -1;
        double highest = 0.0;
        long highestAt = 0;
        for (long frame = 0; frame < 1200; ++frame) {
            loop.Frame();
            // The most resident at a frame's end, and which frame from the scene change.
            const double now = StatusMb("VmRSS");
            if (now > highest) {
                highest = now;
                highestAt = frame;
            }
            // Past the scene change: the old level is still playing until then.
            if (frame > 2 && playingAt < 0 && Playing()) playingAt = frame;
            if (playingAt >= 0 && frame >= playingAt + 120) break;
        }
        double rss = StatusMb("VmRSS");
        if (level == 0) first = rss;
        std::printf("%5d  %11.1f  %12.1f  %15.1f  %7.1f  %23.1f (%ld)\n", level + 1, rss,
                    StatusMb("RssAnon"), MallocMb(), StatusMb("VmHWM"), highest, highestAt);
        if (level == 0) PrintBreakdown("after the first level");
    }
    double last = StatusMb("VmRSS");
    std::printf("after the last level: %+.1f%% of the memory after the first; peak %.1f MB\n",
                (last - first) / first * 100.0, StatusMb("VmHWM"));
    PrintBreakdown("after the last level");
#if defined(__GLIBC__)
    // How much of it malloc holds free, freed since the last scene change gave memory back.
    struct mallinfo2 m = mallinfo2();
    malloc_trim(0);
    std::printf(
        "malloc keeps %.1f MB free in its heaps; were it all given back: resident %.1f MB\n",
        static_cast<double>(m.fordblks) / (1024.0 * 1024.0), StatusMb("VmRSS"));
#endif
    return 0;
}

// Frames until the scene `name` is running and has run `frames` more, at most 1200; returns
// the longest gap between two of them.
double RunScene(Loop& loop, std::string_view name, long frames) {
    const bool verbose = std::getenv("NIGHTSHIFT_PROBE_VERBOSE") != nullptr;
    long from = -1;
    double longest = 0.0;
    for (long frame = 0; frame < 1200; ++frame) {
        const double gap = loop.Frame();
        if (verbose && gap > 17.5) std::printf("  frame %ld: %.1f ms\n", frame, gap);
        longest = std::max(longest, gap);
        const bool there = frame > 2 && engine::SceneManager::ActiveSceneName() == name &&
                           !engine::SceneManager::HasPendingLoad() &&
                           (name != Const::GamePlayScene || Playing());
        if (from < 0 && there) from = frame;
        if (from >= 0 && frame >= from + frames) return longest;
    }
    std::printf("%s never started\n", std::string(name).c_str());
    return longest;
}

int Round(int level, bool direct) {
    Loop loop;
    // NIGHTSHIFT_PROBE_SHOTS=FOLDER saves the last frame of each part there (home.png, ...), to
    // see that the round looks as it should.
    const char* shots = std::getenv("NIGHTSHIFT_PROBE_SHOTS");
    std::printf(
        "scene          resident MB  anonymous MB  of it malloc MB  peak MB  longest frame ms\n");
    auto line = [shots](const char* what, double longest) {
        std::printf("%-13s  %11.1f  %12.1f  %15.1f  %7.1f  %16.1f\n", what, StatusMb("VmRSS"),
                    StatusMb("RssAnon"), MallocMb(), StatusMb("VmHWM"), longest);
        if (!shots) return;
        std::string name(what);
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
        }
        const auto file = std::filesystem::path(shots) / (name + ".png");
        if (!engine::Backend::current()->CaptureScreen(file)) {
            std::printf("  (no picture of the frame could be saved to %s)\n", file.c_str());
        }
    };
    line("home", RunScene(loop, Const::HomeScene, 120));
    PlayerData::Instance->MapPlay = PlayerMap(level, 0);
    engine::SceneManager::LoadScene(Const::GamePlayScene);
    line("level", RunScene(loop, Const::GamePlayScene, 120));
    if (direct) {
        engine::SceneManager::LoadScene(Const::HomeScene);
    } else {
        // The pause button, then the popup's home button.
        GamePlayManager* gm = GamePlayManager::Instance();
        const double cpuBefore = ThreadCpuMs();
        if (gm && gm->playUIManager) gm->playUIManager->Setting();
        double longest = 0.0;
        for (int frame = 0; frame < 30; ++frame) {
            const double gap = loop.Frame();
            if (frame == 0) {
                // What the frame that opens it costs the main thread (on a busy machine the
                // gap also holds the waits for the cores), and what it sent to the GPU.
                const engine::RenderStats stats = engine::Backend::current()->lastFrameStats();
                std::printf(
                    "  the frame that opens it: %.1f ms, of it %.1f ms of the main thread's CPU; "
                    "%d texture uploads\n",
                    gap, ThreadCpuMs() - cpuBefore, stats.textureUploads);
            }
            if (std::getenv("NIGHTSHIFT_PROBE_VERBOSE") && gap > 17.5) {
                std::printf("  frame %d: %.1f ms\n", frame, gap);
            }
            longest = std::max(longest, gap);
        }
        line("pause popup", longest);
        if (auto* pause = VelPlugins::PausePopup::Instance()) pause->Home();
    }
    line("home again", RunScene(loop, Const::HomeScene, 120));
    line("home, 6 s on", RunScene(loop, Const::HomeScene, 240));
    std::printf("peak of the round %.1f MB\n", StatusMb("VmHWM"));
    PrintBreakdown("at the end of the round");
    return 0;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The ways a capture can be made that the probe compares, one after the other in turns so
// that both meet the same moments of a shared machine: the way the game had it before (read
// back in three parts, libpng on one thread) and the game's own now. NIGHTSHIFT_PROBE_PARTS
// (0 to 16) sets the parts the game's way reads in, to try others.
struct Way {
    const char* name;
    engine::CaptureSettings settings;
};

std::vector<Way> Ways() {
    Way before{"before", {}};
    before.settings.readParts = 3;
    before.settings.writer = WritePngWithLibpng;
    Way now{"now", {}};
    if (const char* parts = std::getenv("NIGHTSHIFT_PROBE_PARTS")) {
        now.settings.readParts = std::atoi(parts);
    }
    return {before, now};
}

// Twenty captures of each way, one a second, with the frame gaps around each. The goal: the
// picture on file within 100 ms of the ask, and no frame held up by more than one frame's time
// beyond a steady one (a 60 Hz frame is 16.7 ms). On a shared machine single frames stall for
// other reasons too: the medians say what a capture costs, the longest what a player may see.
int Capture() {
    Loop loop;
    long playingAt = -1;
    std::vector<double> steady;
    for (long frame = 0; frame < 1200 && (playingAt < 0 || frame < playingAt + 120); ++frame) {
        double gap = loop.Frame();
        if (playingAt < 0 && Playing()) playingAt = frame;
        if (playingAt >= 0 && frame > playingAt + 30) steady.push_back(gap);
    }
    if (playingAt < 0) {
        std::printf("the level never started\n");
        return 1;
    }
    const auto file = std::filesystem::temp_directory_path() /
                      ("nightshift-window-probe-" + std::to_string(::getpid()) + ".png");
    const std::vector<Way> ways = Ways();
    struct Seen {
        std::vector<double> askedIn, after, onFile, seen, read, encode, fileMs;
        int readFrames = 0;
    };
    std::vector<Seen> seen(ways.size());
    std::printf(
        "capture  way     asked-in  longest after  read ms (frames)  encode ms  file ms  on file "
        "ms  seen ms  (gaps in ms)\n");
    for (int i = 0; i < 20 * static_cast<int>(ways.size()); ++i) {
        const size_t w = static_cast<size_t>(i) % ways.size();
        engine::ScreenCapture::Configure(ways[w].settings);
        // The picture a capture's frame is drawn into is made at the first capture.
        const bool warmUp = i < static_cast<int>(ways.size());
        auto asked = Clock::now();
        auto job = engine::ScreenCapture::CaptureScreenshot(file);
        double gaps[2] = {};
        double seenAt = -1.0;
        std::vector<double> between;
        for (int f = 0; f < 60; ++f) {
            double gap = loop.Frame();
            if (f == 0) gaps[0] = gap;
            if (f > 0 && f < 7) gaps[1] = std::max(gaps[1], gap);
            // Frames well after the capture: the steady cost at this moment of the machine.
            if (f >= 30) between.push_back(gap);
            if (seenAt < 0.0 && job->state() != engine::CaptureJob::State::Pending) {
                seenAt = Ms(Clock::now() - asked);
            }
        }
        if (job->state() != engine::CaptureJob::State::Written) {
            std::printf("capture %d failed: %s\n", i + 1, job->error().c_str());
            return 1;
        }
        std::printf("%7d  %-6s  %8.1f  %13.1f  %7.1f (%d)  %15.1f  %7.1f  %10.1f  %7.1f%s\n",
                    i + 1, ways[w].name, gaps[0], gaps[1], job->readMs(), job->readFrames(),
                    job->encodeMs(), job->fileMs(), job->askToFileMs(), seenAt,
                    warmUp ? "  (first: not counted)" : "");
        steady.insert(steady.end(), between.begin(), between.end());
        if (warmUp) continue;
        Seen& s = seen[w];
        s.askedIn.push_back(gaps[0]);
        s.after.push_back(gaps[1]);
        s.onFile.push_back(job->askToFileMs());
        s.seen.push_back(seenAt);
        s.read.push_back(job->readMs());
        s.encode.push_back(job->encodeMs());
        s.fileMs.push_back(job->fileMs());
        s.readFrames = job->readFrames();
    }
    std::filesystem::remove(file);
    engine::ScreenCapture::Configure({});
    const double steadyMs = Median(steady);
    std::printf("steady frame %.1f ms (median of %zu)\n", steadyMs, steady.size());
    for (size_t w = 0; w < ways.size(); ++w) {
        const Seen& s = seen[w];
        std::printf(
            "%s (read in %d parts): the frame asked in %.1f ms (median; longest %.1f), the "
            "longest of the six after it %.1f ms (median; longest %.1f): a capture adds %.1f ms "
            "to its frame and %.1f to the worst after it (medians; goal under one frame, 16.7 ms "
            "at 60 Hz); read back %.1f ms over %d frames, compressed %.1f ms, file %.1f ms; on "
            "file %.1f ms after the ask (median; longest %.1f; goal 100), seen by the game at a "
            "frame's end %.1f ms after (median)\n",
            ways[w].name, ways[w].settings.readParts, Median(s.askedIn),
            *std::max_element(s.askedIn.begin(), s.askedIn.end()), Median(s.after),
            *std::max_element(s.after.begin(), s.after.end()), Median(s.askedIn) - steadyMs,
            Median(s.after) - steadyMs, Median(s.read), s.readFrames, Median(s.encode),
            Median(s.fileMs), Median(s.onFile), *std::max_element(s.onFile.begin(), s.onFile.end()),
            Median(s.seen));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "start";
#if __has_include("engine/platform/memory.hpp")
    engine::KeepBigBlocksApart();
#endif
    engine::InitQuietLog();
    auto dir = std::filesystem::temp_directory_path() /
               ("nightshift-window-probe-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::PlayerPrefs::Open(dir);
    // Saves in the middle of play go to the writer thread, as in the game's window.
    engine::BackgroundWriter::SetEnabled(true);

    auto backend = engine::MakeSdlBackend();
    engine::WindowConfig window;
    if (mode == "capture") {
        window.width = 1080;
        window.height = 1920;
    }
    if (const char* size = std::getenv("NIGHTSHIFT_WINDOW_SIZE")) {
        int w = 0, h = 0;
        if (std::sscanf(size, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
            window.width = w;
            window.height = h;
        }
    }
    if (!backend->Init(window)) {
        std::fprintf(stderr, "no window could be opened (is DISPLAY set?)\n");
        return 1;
    }
    engine::Backend::Install(std::move(backend));
    engine::AudioBackend::Install(engine::MakeSdlAudio());
    UseBackgroundLoading<engine::Resources>(nullptr);
    InstallDesktopServices();
    int level = argc > 2 ? std::atoi(argv[2]) - 1 : HeadlessGame::BusiestLevel();
    if (mode == "round") {
        engine::PlayerPrefs::SetInt(Const::Tutorials, 1);
    } else {
        GameLaunch::startLevel = mode == "levels" ? 0 : level;
    }
    RegisterScenes();
    engine::SceneManager::LoadScene(FirstScene());
    engine::SceneManager::ApplyPendingLoad();

    int status = mode == "levels"    ? Levels()
                 : mode == "retry"   ? Retry(level)
                 : mode == "capture" ? Capture()
                 : mode == "round"   ? Round(level, argc > 3 && std::string(argv[3]) == "direct")
                                     : Start(level);

    engine::Engine::Shutdown();
    engine::AudioBackend::Install(nullptr);
    engine::Backend::Uninstall();
    engine::PlayerPrefs::Close();
    engine::BackgroundWriter::SetEnabled(false);
    std::filesystem::remove_all(dir);
    return status;
}
