#pragma once

#include <string>
#include <string_view>

#include "game/world/map_config.hpp"
#include "level_source.hpp"

namespace levelc {

// Where the tutorial's warehouse is kept: a folder of its own, so the level list, which counts
// the files under MapConfig/, never counts it.
inline constexpr std::string_view kTutorialFolder = "Tutorial";
inline constexpr std::string_view kTutorialRecord = "Tutorial/MapConfig";
inline constexpr std::string_view kTutorialMapPicture = "Tutorial/Map";

// Resource path of a level's map picture, without extension: "Maps/level3".
std::string SpriteMapPath(int levelIndex);

// The record the game reads for a checked level; `levelIndex` is zero-based.
MapConfig BuildMapConfig(const LevelSource& level, int levelIndex);

}  // namespace levelc
