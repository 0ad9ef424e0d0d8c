#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

// The hint: the way the level's golden replay walks, drawn faintly on the floor for one play.
// The replay bot writes it (assets/Hints/level<N>.json) from the same play as the golden
// replay: the hero's place, relative to the map, every kEvery frames of play at 60 a second.
class GhostPath : public engine::Component {
public:
    static constexpr int kEvery = 6;
    // Room between two dots on the floor, in units.
    static constexpr float kDotSpacing = 0.35f;
    // The most dots one path puts down (the longest shipped way needs about a thousand).
    static constexpr size_t kMaxDots = 4096;

    // Puts the dots of `level`'s path on the map when a hint was granted for this play (and
    // uses the grant up). Nothing happens in the play's frames after that.
    void ShowIfGranted(int level);
    size_t dots() const { return _dots; }

private:
    size_t _dots = 0;
};

// The resource path of a level's ghost path.
std::string GhostPathResource(int level);
// Reads a ghost path file; refuses one it cannot read (a point that is not two numbers, or far off
// any map), naming the member.
Result<std::vector<engine::Vec2>> ParseGhostPath(std::string_view text);
std::string GhostPathToJson(const std::vector<engine::Vec2>& points);
// The places along `points` where a dot goes: the first point, then one every `spacing` units
// of the way, at most GhostPath::kMaxDots.
std::vector<engine::Vec2> GhostDots(const std::vector<engine::Vec2>& points, float spacing);
