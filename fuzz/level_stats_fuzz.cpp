// The level stats kept beside the player record (losses in a row, best times, a granted hint),
// read as the home screen and the lose popup read them, changed, written and read back whole.
#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/progress/level_stats.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> warnings;
    LevelStats stats = LevelStats::Parse(text, &warnings);
    for (const auto& [level, stat] : stats.all()) {
        if (level < 0 || stat.lossesInARow < 0 || stat.bestTimeMs < 0) __builtin_trap();
        (void)LevelListSummary(stat.lossesInARow, stats.BestSeconds(level));
    }
    stats.RecordLoss(0);
    stats.RecordWin(1, 12.5);
    (void)stats.OfferAfterLoss(0, true);
    const LevelStats back = LevelStats::Parse(stats.ToJsonText(), &warnings);
    if (back.all() != stats.all()) __builtin_trap();
    return 0;
}
