#pragma once

#include <array>

// The hero's footprint on the warehouse floor. The hero template and the level checker both
// read these values, so a level the checker calls reachable is one the hero can walk.

// One probe point, relative to the hero's centre, in world units.
struct HeroProbe {
    float x = 0.0f;
    float y = 0.0f;
};

struct HeroShape {
    // Radius of the hero's circular trigger collider.
    static constexpr float colliderRadius = 0.3f;
    // World units per second at full stick or on a button.
    static constexpr float speed = 2.4f;
    // How far ahead of the centre the probes of a direction sit, and how far apart sideways.
    static constexpr float probeReach = 0.32f;
    static constexpr float probeSpread = 0.22f;

    // Probes tested when moving right (+x), up (+y), left (-x) and down (-y).
    static constexpr std::array<HeroProbe, 3> gobRights{
        {{probeReach, -probeSpread}, {probeReach, 0.0f}, {probeReach, probeSpread}}};
    static constexpr std::array<HeroProbe, 3> gobTops{
        {{-probeSpread, probeReach}, {0.0f, probeReach}, {probeSpread, probeReach}}};
    static constexpr std::array<HeroProbe, 3> gobLefts{
        {{-probeReach, -probeSpread}, {-probeReach, 0.0f}, {-probeReach, probeSpread}}};
    static constexpr std::array<HeroProbe, 3> gobDowns{
        {{-probeSpread, -probeReach}, {0.0f, -probeReach}, {probeSpread, -probeReach}}};
};
