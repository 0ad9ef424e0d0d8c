#pragma once

#include <string>

#include "game/world/map_config.hpp"
#include "level_source.hpp"

namespace levelc {

// Resource path of a level's map picture, without extension: "Maps/level3".
std::string SpriteMapPath(int levelIndex);

// The record the game reads for a checked level; `levelIndex` is zero-based.
MapConfig BuildMapConfig(const LevelSource& level, int levelIndex);

}  // namespace levelc
