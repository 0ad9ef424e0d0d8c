#pragma once

#include <functional>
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
    // Gets what the graphics under `root` draw into their caches (UI pictures drawn, glyphs
    // laid out and in the atlas) as if it showed where it stands, into a list nobody shows:
    // for a tree that is to show later (an inactive copy of a popup, whose components never
    // woke), so that the frame it first shows in makes none of it. Every graphic under `root`
    // is prepared, those switched off too (the parts a popup switches on as it shows). `next`
    // is the graphic the last call stopped at (0 at first); a graphic is prepared while `more`
    // says there is time. True once all are.
    static bool Prepare(GameObject& root, size_t& next, const std::function<bool()>& more);

    // Drag threshold, in canvas units.
    static constexpr float kDragThreshold = 10.0f;
    static constexpr int kMaxPointers = 17;  // the mouse and 16 fingers
};

}  // namespace engine
