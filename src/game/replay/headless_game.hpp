#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <optional>
#include <string>
#include <vector>

#include "game/world/map_config.hpp"

class GamePlayManager;

// The whole game running headless in this process: null backend, a preference store in
// `dataDir`, the scenes registered, the home scene loaded (which goes on to `level`). For
// replays, tools, tests and benchmarks. One at a time; Stop (or the destructor) tears it all
// down again.
class HeadlessGame {
public:
    struct Options {
        std::filesystem::path dataDir;
        int level = 0;
        uint64_t seed = 1;
        // The stored player record to start from.
        std::optional<std::string> player;
        bool trace = true;
        // Start as the game does with no level asked for: the tutorial until it is completed,
        // then home and the first level not yet won. `level` is then not used.
        bool firstRun = false;
        // Play in a window (with sound) instead of headless, for a person to watch.
        bool window = false;
        // When set, trace lines go here as they are made instead of being kept in memory.
        std::function<void(const std::string&)> traceSink = {};
        // A level record to play as level `level` instead of the shipped one: written,
        // enciphered, into an asset folder under `dataDir` that is searched first.
        std::optional<MapConfig> record = std::nullopt;
        // Start on the home screen, whatever the tutorial says (the player taps into play).
        bool home = false;
        // The desktop ad service behind the ad manager (default settings).
        bool ads = false;
    };

    explicit HeadlessGame(const Options& options);
    // False when a window was asked for and none could open (the game is not running then).
    bool running() const { return _running; }
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    void Step(double frameTime = 1.0 / 60.0);
    // Steps until the level is being played; false if it is not within `maxFrames`.
    bool StepUntilPlaying(int maxFrames = 600, double frameTime = 1.0 / 60.0);
    // The shipped level with the most guards and fans (for heap tests and benchmarks).
    static int BusiestLevel();
    // The level's controller, once the level scene runs.
    GamePlayManager* level() const;
    void Stop();

private:
    bool _running = false;
    bool _window = false;
    std::optional<std::vector<std::filesystem::path>> _shippedRoots;
};
