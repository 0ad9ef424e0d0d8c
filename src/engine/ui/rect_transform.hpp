#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/affine.hpp"

namespace engine {

class Canvas;

// Where a UI element lies in its parent's rectangle, in canvas units (the 1080 x 1920
// reference screen, y up). Anchors are points of the parent's rectangle (0..1 each axis): two
// equal anchors pin the element to one point, and then `sizeDelta` is its size; anchors apart
// stretch it with the parent, and `sizeDelta` is what it has more than the anchors span. The
// pivot (0..1 of the element) is the point that `anchoredPosition` places, and about which
// the object's scale and rotation act.
//
// The anchored position is the object's parent-relative position (Transform::localPosition's
// x and y), so tweens of the local position and scale move and scale UI elements. Its world
// position is where the main camera sees it (WorldPosition()), not Transform::position().
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100.0f, 100.0f};
    // Extra turns about the x and y axes in degrees, seen from the front: a turn about y
    // narrows the element by its cosine (a card or coin spinning on its vertical axis).
    Vec2 tilt{0.0f, 0.0f};

    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);

    // Pins the element to one anchor point with a fixed size.
    void Place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotPoint = {0.5f, 0.5f});
    // Stretches it over the parent, inset by these margins (canvas units).
    void Stretch(float left = 0.0f, float bottom = 0.0f, float right = 0.0f, float top = 0.0f);

    // The element's rectangle in its own space: the pivot is the origin.
    Rect rect() const;
    Vec2 size() const { return rect().size(); }
    // The parent's rectangle this element is laid out in (the canvas for a top element).
    Rect parentRect() const;

    // From this element's space to canvas units (origin bottom-left of the canvas, y up).
    Affine LocalToCanvas() const;
    // From this element's space to window pixels.
    Affine LocalToScreen() const;
    Vec2 ScreenToLocal(Vec2 windowPixel) const;
    bool ContainsScreenPoint(Vec2 windowPixel) const;
    // The pivot's position on the canvas and in the window.
    Vec2 CanvasPosition() const;
    Vec2 ScreenPosition() const;
    // The pivot where the main camera sees it, at this object's local z (world units). With no
    // camera, canvas units.
    Vec3 WorldPosition() const;

    // The nearest canvas on this object or above it.
    Canvas* canvas() const;

    // Parent-relative map of this element (pivot placement, rotation, scale, tilt).
    Affine LocalToParent() const;

    // The same two, given the parent's rectangle (the UI's traversal knows it already).
    Rect RectIn(const Rect& parent) const;
    Affine LocalToParentIn(const Rect& parent) const;

    // The rect transform of `object`'s parent, or null.
    RectTransform* parentRectTransform() const;
};

}  // namespace engine
