// Plays the busiest level headless as BM_BusiestLevelFrame does (the hero walking back and forth
// along the start with its collider on, the clock wound back before it runs out), a number of
// frames to settle and then a fixed number of frames inside MeasuredFrames. Run under callgrind
// with collection toggled on that function (bench/frame_instructions.sh does), it gives the
// instructions and cache misses of exactly those frames, the same from run to run whatever else
// the machine is doing.
//   nightshift_busiest_frames [SETTLE_FRAMES] [MEASURED_FRAMES]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/replay/headless_game.hpp"

namespace {

struct Walk {
    HeadlessGame& game;
    GamePlayManager* gm;
    int frame = 0;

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

__attribute__((noinline)) void MeasuredFrames(Walk& walk, int count) {
    for (int i = 0; i < count; ++i) walk.Frame();
}

}  // namespace

int main(int argc, char** argv) {
    const int settle = argc > 1 ? std::atoi(argv[1]) : 600;
    const int measured = argc > 2 ? std::atoi(argv[2]) : 2000;
    engine::InitQuietLog();
    HeadlessGame::Options o;
    o.dataDir = std::filesystem::temp_directory_path() /
                ("nightshift-busiest-frames-" + std::to_string(::getpid()));
    std::filesystem::remove_all(o.dataDir);
    o.level = HeadlessGame::BusiestLevel();
    o.trace = false;
    int status = 0;
    {
        HeadlessGame game(o);
        if (!game.StepUntilPlaying()) {
            std::fprintf(stderr, "level did not start\n");
            return 1;
        }
        Walk walk{game, game.level()};
        engine::Input::QueueKey(engine::Key::Right, true);
        for (int i = 0; i < settle; ++i) walk.Frame();
        MeasuredFrames(walk, measured);
        if (walk.gm->gameStatus != GameStatus::Playing) {
            std::fprintf(stderr, "the level ended while measured\n");
            status = 1;
        }
        std::printf("frames %d\n", measured);
    }
    std::filesystem::remove_all(o.dataDir);
    return status;
}
