#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/affine.hpp"

namespace engine {

// The root of a UI: everything under a canvas is laid out on the reference screen (1080 canvas
// units across the game's view, as many up as the view's shape gives: 1920 on a 9:16 view)
// and drawn over the world, scaled to the window. Canvases draw in the order of
// `sortingOrder` (then in the order they were made); within one, children draw after their
// parent and later siblings over earlier ones. A canvas inside another canvas is part of it,
// unless it sets `overrideSorting`: then it draws, and takes touches, at its own order.
class Canvas : public Component {
public:
    static constexpr Vec2 kReferenceSize{1080.0f, 1920.0f};

    int sortingOrder = 0;
    bool overrideSorting = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // No canvas above it.
    bool isRootCanvas() const;
    // Draws at its own order (a root, or a nested canvas that overrides sorting).
    bool drawsOnItsOwn() const { return overrideSorting || isRootCanvas(); }
    // The order it draws at (its own, or that of the canvas it is part of).
    int renderOrder() const;
    uint64_t creationSerial() const { return _serial; }

    // Window pixels per canvas unit.
    static float scaleFactor();
    // The canvas's size in canvas units (1080 wide).
    static Vec2 size();
    static Affine CanvasToScreen();
    static Vec2 ScreenToCanvas(Vec2 windowPixel);

    // Every enabled canvas on an active object, in the order they were made.
    static const std::vector<Canvas*>& All();

private:
    uint64_t _serial = 0;
};

}  // namespace engine
