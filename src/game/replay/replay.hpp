#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "engine/core/math.hpp"
#include "engine/input/input.hpp"

// A recorded play: the level, the frame time, the random seed, optionally the player record to
// start from, and every input event with the frame it arrived in.
struct ReplayEvent {
    enum class Kind { Press, Release, PointerDown, PointerMove, PointerUp, Stick, Scroll };
    uint64_t frame = 0;
    Kind kind = Kind::Press;
    std::string direction;  // left, right, up, down (presses and releases of a direction)
    engine::Vec2 position;  // pixels of the 1080 x 1920 reference screen (pointer events)
    std::string key;        // hammer, burn, tab, space, enter (presses and releases of others)
    // Stick: the gamepad stick's deflection (each axis -1..1, y up). Scroll: the wheel's
    // notches over `position`.
    engine::Vec2 amount{};
};

// The longest frame a replay may have: the hero then moves 0.24 units a frame, within the reach
// of its probes, so it never steps through a wall between two movement tests.
inline constexpr double kMaxFrameTime = 0.1;
// The shortest fixed frame time, from a replay or the command line: shorter ones only make a
// run last longer without showing anything new.
inline constexpr double kMinFrameTime = 0.001;
// The most frames a run may be asked for: 46 hours of play at 60 frames a second.
inline constexpr uint64_t kMaxFrames = 10'000'000;

struct Replay {
    int level = 0;
    double frameTime = 1.0 / 60.0;
    uint64_t seed = 1;
    std::optional<std::string> player;  // the stored player record text, when given
    std::vector<ReplayEvent> events;
    // Frames to run; 0: until the level's result popup opens (or the clock could not go on).
    uint64_t frames = 0;
    // Starts as the game does when no level is asked for: the tutorial on a fresh data folder
    // (`level` is then not used).
    bool firstRun = false;
    // Starts on the home screen (the player taps into play) instead of straight in `level`.
    bool home = false;
    // The desktop ad service stands behind the ad manager, with its default settings, so
    // videos are ready and their cards can be watched and closed.
    bool ads = false;
};

// Reads a replay file's text. Refuses, with a message naming the member, a member of the wrong
// type, a number out of range, a frameTime outside kMinFrameTime..kMaxFrameTime (the command
// line's limits), frames above kMaxFrames, an unknown event type or direction.
Result<Replay> ParseReplay(const std::string& text);
std::string ReplayToJson(const Replay& replay);
Result<Replay> LoadReplayFile(const std::filesystem::path& file);

// Turns a replay event into the engine input it stands for (null for an unknown direction).
std::optional<engine::InputEvent> ToInputEvent(const ReplayEvent& event);
// The replay event for an engine input event, if it is one replays keep.
std::optional<ReplayEvent> FromInputEvent(const engine::InputEvent& event, uint64_t frame,
                                          engine::Vec2 screenSize);

struct ReplayRunOptions {
    ReplayRunOptions(std::filesystem::path folder = {}) : dataDir(std::move(folder)) {}
    std::filesystem::path dataDir;  // a fresh folder for the preference store and logs
    // When set, each trace line is handed here as it is made and none are kept (RunReplay then
    // returns nothing): a long replay does not grow in memory.
    std::function<void(const std::string&)> onLine;
    // Plays in a window instead of headless.
    bool window = false;
    // Called after each frame (the window's pacing); the replay stops when it returns false.
    std::function<bool()> afterFrame;
};

// Plays `replay` headless from a fresh start and returns the event trace, one JSON text a line.
// The caller installs nothing: this sets up and tears down the engine itself. With a window
// that cannot open, it returns nothing.
std::vector<std::string> RunReplay(const Replay& replay, const ReplayRunOptions& options);
