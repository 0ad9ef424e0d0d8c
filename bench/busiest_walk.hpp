#pragma once

#include "engine/input/input.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/replay/headless_game.hpp"

// How the busiest level is played while its frame is measured: the hero walks back and forth a
// few steps along the start, where no danger comes, with its collider on, and the clock is wound
// back before it runs out. Start() once play has begun, then Frame() for each frame.
struct BusiestWalk {
    HeadlessGame& game;
    GamePlayManager* gm;
    int frame = 0;

    void Start() { engine::Input::QueueKey(engine::Key::Right, true); }
    void Frame() {
        if (++frame % 20 == 0) {
            bool right = (frame / 20) % 2 == 0;
            engine::Input::QueueKey(right ? engine::Key::Left : engine::Key::Right, false);
            engine::Input::QueueKey(right ? engine::Key::Right : engine::Key::Left, true);
        }
        if (gm->timeInGame < 30) gm->timeInGame = 240;
        game.Step();
    }
};
