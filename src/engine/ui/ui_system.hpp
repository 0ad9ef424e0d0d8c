#pragma once

#include <vector>

#include "engine/core/math.hpp"
#include "engine/ui/affine.hpp"
#include "engine/ui/draw_list.hpp"

namespace engine {

class GameObject;
class Graphic;

// The UI's frame work: lays out lists, finds what each pointer touches and hands out its
// events (frame phase Pointer), and builds what the canvases draw for the backend.
class UiSystem {
public:
    // Hooks the UI into the frame (done by the first canvas or graphic).
    static void Install();

    // One graphic as it is drawn this frame.
    struct Item {
        Graphic* graphic = nullptr;
        Affine toScreen{};
        Rect rect{};
        float alpha = 1.0f;
        bool blocksRaycasts = true;
        bool interactable = true;
        bool clipped = false;
        PixelRect clip{};
    };

    // Every shown graphic, in drawing order (last is topmost).
    static const std::vector<Item>& Collect();
    // The topmost graphic that takes a touch at this window pixel, or null.
    static Graphic* Raycast(Vec2 windowPixel);
    // Whether a pointer that is down now went down on a UI element (a world tap under a
    // button is not a world tap).
    static bool IsPointerOverUI(int pointerId = 0);
    // Whether `object` could take a touch now: active, and no opacity group above it blocks
    // touches or is made non-interactable.
    static bool IsInteractable(const GameObject& object);

    // Frame phase Pointer: this frame's pointer events to the UI.
    static void ProcessPointerEvents();
    // Lays out every list (done before input and before drawing).
    static void RunLayout();
    // What the canvases draw, in order, for the backend.
    static void BuildDrawList(UiDrawList& out);

    // Drag threshold, in canvas units.
    static constexpr float kDragThreshold = 10.0f;
    static constexpr int kMaxPointers = 17;  // the mouse and 16 fingers
};

}  // namespace engine
