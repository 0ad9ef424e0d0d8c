#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

// Something a UI element draws: an image, a raw image, a label. It fills its rect transform's
// rectangle. `color` tints it; the opacity groups above it and the button it belongs to
// (`tint`) multiply in. With `raycastTarget` it takes touches: the topmost one under a pointer
// gets the pointer's events (through the handlers on it or above it).
class Graphic : public Component {
public:
    Color color{};
    bool raycastTarget = true;
    // Set by a button or switch for its pressed / disabled look; multiplies `color`.
    Color tint{};

    void Awake() override;

    RectTransform& rectTransform() const;

    // Writes its triangles in its own space (canvas units about the pivot).
    virtual void Populate(MeshBuilder& mesh, const Rect& rect) = 0;
    // Whether a point of its rectangle (own space) takes a touch; the rectangle test is done.
    virtual bool HitTest(Vec2 local, const Rect& rect) const {
        (void)local;
        (void)rect;
        return true;
    }
    Color drawColor() const {
        return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
    }

private:
    mutable RectTransform* _rect = nullptr;
};

// Shadow and outline: copies of the graphic on the same object, drawn under it in one colour.
// The shadow is one copy moved by `effectDistance` (canvas units, y up); the outline is four,
// moved by it diagonally each way.
class Shadow : public Component {
public:
    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vec2 effectDistance{4.0f, -4.0f};
    bool useGraphicAlpha = true;
    virtual int copies() const { return 1; }
    virtual Vec2 offset(int i) const {
        (void)i;
        return effectDistance;
    }
};

class Outline : public Shadow {
public:
    Outline() { effectDistance = {3.0f, 3.0f}; }
    int copies() const override { return 4; }
    Vec2 offset(int i) const override {
        float dx = (i & 1) ? -effectDistance.x : effectDistance.x;
        float dy = (i & 2) ? -effectDistance.y : effectDistance.y;
        return {dx, dy};
    }
};

// Children of this element are drawn, and touched, only inside its rectangle (a scroll
// list's viewport).
class RectMask : public Component {};

}  // namespace engine
