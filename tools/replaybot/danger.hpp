#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

// Where every guard and fan of the level is, frame by frame: the deadly outline (its trigger
// collider) and its placement. The guards do not react to the hero, so a run in which the hero
// stands still foretells every later run of the same level frame for frame; the bot checks that
// each frame and stops trusting the forecast the moment it differs.
struct DangerShape {
    enum class Kind { Circle, Box, Polygon };
    Kind kind = Kind::Circle;
    std::string name;
    engine::Vec2 offset;
    float radius = 0.0f;               // circle
    engine::Vec2 size;                 // box
    std::vector<engine::Vec2> points;  // polygon, in order round the outline
    float reach = 0.0f;                // farthest point of the unscaled outline from the centre
};

struct DangerSample {
    engine::Vec2 position;
    float rotation = 0.0f;  // degrees
    engine::Vec2 scale{1.0f, 1.0f};
    bool active = false;  // the collider is on (a hidden ninja's is off)
};

// Distance from `point` to the outline placed by `sample` (0 inside it).
float DistanceTo(const DangerShape& shape, const DangerSample& sample, engine::Vec2 point);

class DangerTimeline {
public:
    // Takes the outlines of the live level's guards and fans (once, when play starts).
    void ReadShapes();
    // Appends the live placement of every danger as the sample of `frame`.
    void Capture(uint64_t frame);
    // Whether the live placement is the recorded one of `frame` (false past the recording).
    bool Matches(uint64_t frame) const;
    // Whether a circle of `radius` at `point` touches any live danger at `frame`. Frames past
    // the recording count as the last one recorded.
    bool Hits(uint64_t frame, engine::Vec2 point, float radius) const;

    bool empty() const { return _frames.empty(); }
    uint64_t firstFrame() const { return _first; }
    uint64_t lastFrame() const { return _first + _frames.size() - 1; }
    const std::vector<DangerShape>& shapes() const { return _shapes; }
    const std::vector<DangerSample>& At(uint64_t frame) const;

private:
    static std::vector<DangerSample> Live();

    std::vector<DangerShape> _shapes;
    uint64_t _first = 0;
    std::vector<std::vector<DangerSample>> _frames;
};
