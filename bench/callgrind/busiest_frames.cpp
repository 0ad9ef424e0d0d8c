// Plays the busiest level headless as BM_BusiestLevelFrame does (the hero walking back and forth
// along the start with its collider on, the clock wound back before it runs out), a number of
// frames to settle and then a fixed number of frames inside MeasuredFrames. Run under callgrind
// with collection toggled on that function (bench/frame_instructions.sh does), it gives the
// instructions and cache misses of exactly those frames, the same from run to run whatever else
// the machine is doing.
//   nightshift_busiest_frames [SETTLE_FRAMES] [MEASURED_FRAMES]
#include <cstdio>
#include <cstdlib>

#include "bench_folder.hpp"
#include "busiest_walk.hpp"
#include "engine/core/log.hpp"

namespace {

__attribute__((noinline)) void MeasuredFrames(BusiestWalk& walk, int count) {
    for (int i = 0; i < count; ++i) walk.Frame();
}

}  // namespace

int main(int argc, char** argv) {
    const int settle = argc > 1 ? std::atoi(argv[1]) : 600;
    const int measured = argc > 2 ? std::atoi(argv[2]) : 2000;
    engine::InitQuietLog();
    HeadlessGame::Options o;
    o.dataDir = BenchFolder("nightshift-busiest-frames");
    o.level = HeadlessGame::BusiestLevel();
    o.trace = false;
    int status = 0;
    {
        HeadlessGame game(o);
        if (!game.StepUntilPlaying()) {
            std::fprintf(stderr, "level did not start\n");
            return 1;
        }
        BusiestWalk walk{game, game.level()};
        walk.Start();
        for (int i = 0; i < settle; ++i) walk.Frame();
        MeasuredFrames(walk, measured);
        if (walk.gm->gameStatus != GameStatus::Playing) {
            std::fprintf(stderr, "the level ended while measured\n");
            status = 1;
        }
        std::printf("frames %d\n", measured);
    }
    return status;
}
