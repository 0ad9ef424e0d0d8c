#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostic.hpp"
#include "game/world/map_plan.hpp"

// The readable form of one level, as a designer writes it in levels/*.level (the format is told
// in levels/README.md). Every item remembers the source line it came from, so the checker can
// point at it.

namespace levelc {

// The ASCII floor plan (18 columns x 32 rows of half-unit cells) and the map picture's size, as
// the game draws it from the plan the compiler writes.
using ::kCellSize;
using ::kMapColumns;
using ::kMapRows;
using ::kPictureHeight;
using ::kPictureWidth;
using ::kPixelsPerUnit;

// Guard and fan kinds as the level record numbers them.
enum class ThreatKind : int {
    Guard = 0,        // Red: walking guard on a closed loop
    FanCurved = 1,    // CanhQuatCong: multi-blade fan, may travel a loop
    FanStraight = 2,  // CanhQuatThang: multi-blade fan, may travel a loop
    FanSingle = 3,    // Quat1Canh: one-blade fan, turns in place
    Ninja = 4,        // NinjaRed: comes and goes along route segments
};

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

// A position in a level: its world coordinates (relative to the map's centre) and where the
// source gave it. `label` is the marker letter or the written coordinates.
struct Placed {
    Vec2 pos;
    int line = 0;
    std::string label;
};

struct Threat {
    int kind = 0;  // a ThreatKind value; kept as int so an unknown one can be reported
    std::string kindWord;
    std::string name;
    int line = 0;  // the header line
    float speed = 0.0f;
    int speedLine = 0;
    Placed start;  // the record's securityPos
    bool hasStart = false;
    std::vector<Placed> points;
    std::vector<std::string> params;  // the record's _params, in the kind's order
    std::vector<int> paramLines;      // 0 where a setting the kind reads was not written
    // A standing fan written `blocks`: it stands in the way on purpose and the player breaks it
    // with the hammer, so the checker does not count its floor as blocked (0: not written).
    int blocksLine = 0;
};

struct Light {
    Vec2 pos;
    float radius = 0.0f;
};

// A map cell's look; everything but floor-like cells is a wall.
using Cell = ::MapCell;
using ::IsWallCell;

struct LevelSource {
    std::string file;
    std::string title;
    uint32_t seed = 1;
    float tint[3] = {0.30f, 0.31f, 0.34f};
    std::vector<std::string> rows;  // kMapRows rows of kMapColumns cells, top row first
    std::vector<int> rowLines;
    std::vector<Cell> cells;  // rows x columns, top row first
    Placed hero;
    Placed key;
    std::vector<Placed> coins;
    std::vector<Threat> threats;
    std::vector<Light> lights;

    Cell CellAt(int column, int rowFromTop) const {
        return cells[static_cast<size_t>(rowFromTop * kMapColumns + column)];
    }
};

// World position of the centre of a map cell (row 0 is the top row).
Vec2 CellCentre(int column, int rowFromTop);

struct ParseResult {
    LevelSource level;
    std::vector<Diagnostic> errors;
};

// Reads one level source. Every fault of the text is reported with its line; the level is
// only usable when `errors` is empty.
ParseResult ParseLevelSource(std::string_view text, const std::string& fileName);

// The name of a kind as the source writes it ("guard", "fan-curved", ...), or "" if unknown.
std::string KindWord(int kind);

}  // namespace levelc
