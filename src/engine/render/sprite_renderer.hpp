#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/picture.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

// Draws a picture at its object's world transform, `pixelsPerUnit` of the picture to one world
// unit, centred on `pivot` (0..1 of the picture, from the bottom-left). Lower sorting layers
// draw first; within a layer, lower orders first.
class SpriteRenderer : public Component {
public:
    std::shared_ptr<const Picture> sprite;
    Color color{};
    int sortingLayer = 0;
    int sortingOrder = 0;
    Vec2 pivot{0.5f, 0.5f};
    // When set, the picture is stretched to this size in world units instead.
    Vec2 size{0.0f, 0.0f};
    // Drawn by the SpriteView (engine/ui) it sits under, inside the UI, and left out of the
    // world pass.
    bool drawnInUi = false;

    void OnEnable() override;
    void OnDisable() override;

    // Every enabled renderer on an active object, for the drawing backend, in the order they
    // were enabled; the count goes up whenever that list changes.
    static const std::vector<SpriteRenderer*>& All();
    static uint64_t registryVersion();
};

// An orthographic camera looking down the z axis. `orthographicSize` is half the height of
// the view in world units; the width follows the view's aspect. Screen points are window
// pixels (origin top-left); the camera sees the game's view inside the window (Screen).
class Camera : public Component {
public:
    float orthographicSize = 8.0f;
    Color background{0.02f, 0.02f, 0.04f, 1.0f};

    void Awake() override;
    void OnDestroy() override;

    static Camera* main();
    // A window pixel to world coordinates (z 0) and back, for a window of `screenSize`.
    Vec3 ScreenToWorldPoint(Vec2 screen, Vec2 screenSize) const;
    Vec2 WorldToScreenPoint(Vec3 world, Vec2 screenSize) const;
    // The same for the window as it is now (Screen::size()): where a pointer is in the world.
    Vec3 ScreenToWorldPoint(Vec2 screen) const;
    Vec2 WorldToScreenPoint(Vec3 world) const;
};

}  // namespace engine
