#include "engine/render/screen.hpp"

#include <cmath>

#include "engine/input/input.hpp"

namespace engine {

Vec2 Screen::size() {
    return Input::screenSize();
}

PixelRect Screen::viewport() {
    return ViewportFor(size());
}

PixelRect Screen::ViewportFor(Vec2 window) {
    if (window.x <= 0.0f || window.y <= 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
    if (window.x / window.y <= kPortraitAspect) return {0.0f, 0.0f, window.x, window.y};
    // Whole pixels, so the column's edges are crisp and the same on every frame.
    float w = std::round(window.y * kPortraitAspect);
    float x = std::floor((window.x - w) * 0.5f);
    return {x, 0.0f, w, window.y};
}

}  // namespace engine
