#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/log.hpp"
#include "game/replay/headless_game.hpp"

// What every heap test starts from: a quiet log, a fresh data folder of its own under the
// temporary folder, no trace, and the busiest level (a test that plays its own level sets it).
inline HeadlessGame::Options HeapTestOptions(const char* folderName) {
    engine::InitQuietLog();
    // The process id keeps two runs at once (two checkouts on one machine) out of each other's.
    auto dir = std::filesystem::temp_directory_path() /
               (std::string(folderName) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    HeadlessGame::Options options;
    options.dataDir = dir;
    options.level = HeadlessGame::BusiestLevel();
    options.trace = false;
    return options;
}
