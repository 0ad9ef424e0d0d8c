// What the tutorial shows at each step: where the hand points and the short text beside it.
// Positions are anchored positions on the 1080 x 1920 reference canvas (origin at the centre,
// y up); the warehouse is drawn at 120 canvas units a world unit.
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
    {{-300.0f, -500.0f}, "Hold an arrow to walk. Take the coin!"},
    {{-300.0f, -500.0f}, "A coin! Let go, then take them all."},
    {{0.0f, 400.0f}, "Fans catch you. Keep away!"},
    {{-30.0f, 640.0f}, "Take every coin. The key comes here."},
    {{330.0f, -500.0f}, "Let go. Then tap the hammer."},
    {{0.0f, 400.0f}, "Now tap the fan!"},
    {{-30.0f, 640.0f}, "Walk to the key!"},
}};

inline constexpr std::string_view kHoldHint = "Hold an arrow to walk";
inline constexpr std::string_view kDoneTitle = "Well done!";
inline constexpr std::string_view kDoneText = "You are ready for the night shift.";

// The tutorial's warehouse, kept apart from the numbered levels.
inline constexpr std::string_view kLevelResource = "Tutorial/MapConfig";

}  // namespace TutorialContent
