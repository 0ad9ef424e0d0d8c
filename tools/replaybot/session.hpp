#pragma once

#include <filesystem>
#include <vector>

#include "game/replay/replay.hpp"

class GamePlayManager;
class Hero;

// One headless run of the game, set up exactly as a replay playback sets itself up (null
// backend, a fresh preference folder, the trace on, the home scene first), so that the input a
// session is fed plays back the same way from a replay file. One session lives at a time: the
// engine is global.
class GameSession {
public:
    explicit GameSession(const Replay& setup);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Runs the next frame with `inputs` as its input (their frame numbers are not read).
    void Step(const std::vector<ReplayEvent>& inputs);

    // Frames run so far; the next Step runs frame() + 1.
    uint64_t frame() const { return _frame; }
    double frameTime() const { return _frameTime; }

    // The level scene's controller and hero, null until they exist.
    static GamePlayManager* manager();
    static Hero* hero();
    // True while the level is in normal play.
    static bool playing();

private:
    std::filesystem::path _dataDir;
    double _frameTime = 1.0 / 60.0;
    uint64_t _frame = 0;
};
