#pragma once

#include <span>

#include "diagnostic.hpp"
#include "game/hero/hero_shape.hpp"
#include "level_source.hpp"
#include "map_picture.hpp"

namespace levelc {

// Fairness rules a shipped level keeps.
inline constexpr float kSafeStartDistance = 1.5f;    // no danger this close to the hero start
inline constexpr float kTimeBudgetSeconds = 120.0f;  // half the 240 s clock for the plain walk
// A fan template's blades reach this far (world units) at scale 1.
inline constexpr float kFanReachAtScale1 = 0.5f;
// A fan written `blocks` must be one a finger can strike: the hammer is aimed above world
// height -1.1 (the HUD's strip) and strikes within a reach of sqrt(2) units, so the fan stands
// above -2.4 (with a little room). A fresh player holds three free hammers.
inline constexpr float kLowestBlockingFan = -2.4f;
inline constexpr int kMostBlockingFans = 3;

struct CheckReport {
    // Walking time of a nearest-coin-first tour from the start through every coin to the key,
    // at the hero's speed along the four axes (an overestimate: a stick also walks diagonally).
    float walkSeconds = 0.0f;
};

// What a level may do that a numbered level may not.
struct CheckOptions {
    // A fan that does not travel blocks the floor it sweeps. The tutorial's warehouse turns
    // this off: its fan stands in the only door and the player is taught to break it with the
    // hammer, so the key only has to be reachable once the fan is gone.
    bool standingFansBlock = true;
};

// The game's movement test, with the same arithmetic: true if no probe lies on a pixel whose
// r, g and b are all below 0.01. Pixels outside the picture block.
bool IsMoveAvailble(const Picture& picture, std::span<const HeroProbe> probes, Vec2 heroPos);

// True if the text is a plain decimal number ("-12", "0.5") that any float parser reads alike.
bool IsPlainDecimal(const std::string& text);

// Checks a parsed level against its drawn picture; each fault names its source line.
Diagnostics CheckLevel(const LevelSource& level, const Picture& picture,
                       CheckReport* report = nullptr, CheckOptions options = {});

}  // namespace levelc
