#pragma once

#include <cstdint>
#include <vector>

#include "level_source.hpp"

namespace levelc {

// An RGB picture held top row first, as a PNG stores it. The game counts pixel rows from the
// bottom edge; `AtFromBottom` reads in the game's terms.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    const uint8_t* AtFromBottom(int column, int rowFromBottom) const {
        const int row = height - 1 - rowFromBottom;
        return &rgb[(static_cast<size_t>(row) * width + column) * 3];
    }
    uint8_t* At(int column, int rowFromTop) {
        return &rgb[(static_cast<size_t>(rowFromTop) * width + column) * 3];
    }
};

using ::kFloorMinimum;

// The plan the game draws the level's map picture from (written beside the level record).
MapPlan MapPlanOf(const LevelSource& level);

// Draws the level's map picture (as the game will, from the level's plan): walls (and crates,
// shelves) pure black, the rest a concrete warehouse floor at night. The same level and seed
// always give the same bytes.
Picture DrawMapPicture(const LevelSource& level);

}  // namespace levelc
