// What the tutorial shows at each step: where the hand's fingertip points and the short text
// at the top of the screen. Positions are anchored positions on the 1080 x 1920 canvas from its
// centre (y up); the warehouse is drawn at 120 canvas units a world unit, so a point (x, y) of
// the map is at (120 x, 120 y). The hand points up, from below what it shows.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/math.hpp"

namespace TutorialContent {

struct Step {
    engine::Vec2 handPos;
    std::string_view text;
};

inline constexpr std::array<Step, 7> kSteps = {{
    {{400.0f, -560.0f}, "Hold an arrow to walk.<br>Take the coin!"},  // the up button
    {{-330.0f, 50.0f}, "A coin! Let go, then<br>take them all."},     // the next coins
    {{0.0f, 350.0f}, "Fans catch you.<br>Keep away!"},                // the fan in the door
    {{-30.0f, 635.0f}, "Take every coin.<br>The key comes here."},    // the key's place
    {{115.0f, -790.0f}, "Let go. Then tap<br>the hammer."},           // the hammer button
    {{0.0f, 350.0f}, "Now tap the fan!"},                             // the fan
    {{-30.0f, 635.0f}, "Walk to the key!"},                           // the key
}};

// Where the hammer button sits: from the bottom middle of the canvas.
inline constexpr engine::Vec2 kHammerButton{115.0f, 180.0f};

inline constexpr std::string_view kHoldHint = "Hold an arrow<br>to walk";
inline constexpr std::string_view kDoneTitle = "Well done!";
inline constexpr std::string_view kDoneText = "You are ready for the night shift.";

// The tutorial's warehouse, kept apart from the numbered levels.
inline constexpr std::string_view kLevelResource = "Tutorial/MapConfig";

}  // namespace TutorialContent
