#pragma once

#include "engine/core/math.hpp"

namespace engine {

// A rectangle in window pixels, origin top-left.
struct PixelRect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    constexpr bool operator==(const PixelRect&) const = default;
};

// Where the game is shown inside the window. The game is a portrait phone game: a window wider
// than 9:16 shows it in a 9:16 column with bars left and right; a taller window (a long phone)
// uses the whole window, and the camera and the UI show more height.
class Screen {
public:
    static constexpr float kPortraitAspect = 9.0f / 16.0f;

    // The window's size in pixels (the renderer's output size, sharp on high-DPI screens).
    static Vec2 size();
    // The game's view inside the window.
    static PixelRect viewport();
    static PixelRect ViewportFor(Vec2 windowSize);
};

}  // namespace engine
