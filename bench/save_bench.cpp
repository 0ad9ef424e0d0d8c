// What saving at a win costs the frame: the level's statistics and the player record go to the
// preference store, and the record to its backup file; each file is replaced crash-safely (a
// temporary file synced, renamed, the folder synced). With the writer off (/0, as headless runs
// and the web build save) the frame waits for all of it; with the background writer on (/1, as
// the window saves) the frame only takes the texts, and the writer thread does the syncing. The
// time is the main thread's, per win; "writer_ms" is the writer's wall time to catch up after
// the last one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/core/log.hpp"
#include "engine/platform/background_writer.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "game/progress/player_data.hpp"

namespace {

namespace fs = std::filesystem;

void BM_SaveAtWin(benchmark::State& state) {
    engine::InitQuietLog();
    // Beside the build, on the disk the game's data folder would be on, not in a memory /tmp.
    const fs::path folder = fs::current_path() / "nightshift-save-bench";
    fs::remove_all(folder);
    engine::PlayerPrefs::Open(folder);
    const bool background = state.range(0) != 0;
    engine::BackgroundWriter::SetEnabled(background);
    PlayerData record;
    for (int level = 0; level < 20; ++level) record.playerMap.emplace_back(level, 3);
    int win = 0;
    for (auto _ : state) {
        ++win;
        record.AddCoin(25);
        // The level's statistics, then the record, as the end of a won level saves them.
        engine::PlayerPrefs::SetString(
            "LevelStats", "{\"" + std::to_string(win % 40) +
                              "\":{\"bestTimeMs\":" + std::to_string(30000 + win) + "}}");
        engine::PlayerPrefs::SaveSoon();
        record.Save();
    }
    auto start = std::chrono::steady_clock::now();
    engine::BackgroundWriter::Flush();
    state.counters["writer_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    engine::BackgroundWriter::SetEnabled(false);
    engine::PlayerPrefs::Close();
    fs::remove_all(folder);
}
BENCHMARK(BM_SaveAtWin)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
