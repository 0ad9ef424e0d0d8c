#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "game/replay/headless_game.hpp"
#include "game/replay/replay.hpp"

class GamePlayManager;
class Hero;

// One headless run of the game in a fresh preference folder, set up by the same HeadlessGame a
// replay playback uses, and fed input the way playback feeds it, so that what a session records
// plays back the same way from a replay file. One session lives at a time: the engine is global.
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
    std::unique_ptr<HeadlessGame> _game;
    double _frameTime = 1.0 / 60.0;
    uint64_t _frame = 0;
};
