#pragma once

// A level's map picture is not shipped as pixels: the level compiler writes the map's plan (the
// cells of its floor plan, its lamps, its tint and its seed; a kilobyte) to Maps/levelN.plan, and
// the game draws the 900 x 1600 picture from it when the level loads, with the same painter the
// compiler checks the level against. The same plan always gives the same bytes, on every
// platform (integer hashing and plain float arithmetic in a fixed order, no library maths).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "engine/assets/resources.hpp"

// The floor plan: 18 columns x 32 rows of half-unit cells, 9 x 16 world units.
inline constexpr int kMapColumns = 18;
inline constexpr int kMapRows = 32;
inline constexpr float kCellSize = 0.5f;
inline constexpr int kPixelsPerUnit = 100;
inline constexpr int kPictureWidth = 900;
inline constexpr int kPictureHeight = 1600;

// A map cell's look, as the level sources write it; everything but floor-like cells is a wall.
enum class MapCell : char {
    Floor = '.',
    Wall = '#',
    Shelf = '=',
    Crate = 'x',
    LaneH = '-',
    LaneV = '|',
    LaneCross = '+',
    Hazard = '%',
};

bool IsWallCell(MapCell c);
// Whether `c` is one of the cells above.
bool IsMapCell(char c);

// A lamp over the floor, in world units from the map's centre.
struct MapLight {
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
};

struct MapPlan {
    uint32_t seed = 1;
    float tint[3] = {0.30f, 0.31f, 0.34f};
    std::vector<MapLight> lights;  // none: lamps are hung on a loose grid nudged by the seed
    std::vector<MapCell> cells;    // kMapRows x kMapColumns, top row first

    MapCell CellAt(int column, int rowFromTop) const {
        return cells[static_cast<size_t>(rowFromTop * kMapColumns + column)];
    }
};

// The plan file: JSON, e.g.
//   {"seed":7,"tint":[0.3,0.31,0.34],"lights":[[-2.0,3.5,2.2]],"rows":["##....##", ...]}
std::string WriteMapPlan(const MapPlan& plan);
// Refuses (naming the member) what cannot be drawn: rows missing, of the wrong count or
// length, or with a cell the plan does not know. Without a seed, tint or lights the level
// sources' defaults are drawn.
Result<MapPlan> ParseMapPlan(std::string_view text);

// Paints the map picture, top row first, `channels` bytes a pixel (3: RGB; 4: RGBA, opaque):
// walls (and crates, shelves) pure black, the rest a concrete warehouse floor at night.
// `pixels` holds kPictureWidth * kPictureHeight * channels bytes.
void PaintMapPicture(const MapPlan& plan, uint8_t* pixels, int channels);

// Lowest value a floor channel is drawn with: the movement test treats a pixel as a wall only
// when r, g and b are all below 0.01 (2.55 in bytes), so every floor channel keeps well clear.
inline constexpr uint8_t kFloorMinimum = 8;

// The picture of the plan file `file`, made a band of rows a step, as builds without threads
// make a map in the background (see Resources::PictureWork): the same picture, to the byte.
std::unique_ptr<engine::Resources::PictureWork> MakeMapPictureWork(
    const std::filesystem::path& file);

// Lets the game's picture loading read ".plan" files (Maps/level3 finds Maps/level3.plan).
// Safe to call more than once; the game calls it before it loads a map.
void UseMapPlanPictures();
