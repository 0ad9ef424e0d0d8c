/*
 * Turns anchors, size and pivot into a rectangle and a map to the parent, then chains those maps
 * up to the canvas, the window and the main camera's world. No result is kept: each call walks up
 * the parents again, so a change to an anchor or an ancestor shows in the very next call. An
 * object with an enabled root canvas leaves the anchor layout and takes the canvas size instead.
 */
#include "engine/ui/rect_transform.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/canvas.hpp"

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// The canvas on this very object, when it is a root one: it fills the view.
bool IsRootCanvasObject(const RectTransform& rt) {
    auto* c = rt.GetComponent<Canvas>();
    return c && c->enabled() && c->isRootCanvas();
}

}  // namespace

Vec2 RectTransform::anchoredPosition() const {
    return transform().localPosition().xy();
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    Vec3 l = transform().localPosition();
    // The local z must stay as it was, because WorldPosition hands it out.
    transform().SetLocalPosition({p.x, p.y, l.z});
}

void RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotPoint) {
    anchorMin = anchorMax = anchor;
    pivot = pivotPoint;
    sizeDelta = size;
    SetAnchoredPosition(position);
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    // In a parent 1000 wide, margins of 100 left and 50 right give a sizeDelta of -150, so a width
    // of 850, and a position of 25. The centre lies at 525 and the edges at 100 and 950.
    sizeDelta = {-(left + right), -(bottom + top)};
    pivot = {0.5f, 0.5f};
    SetAnchoredPosition({(left - right) * 0.5f, (bottom - top) * 0.5f});
}

RectTransform* RectTransform::parentRectTransform() const {
    Transform* p = transform().parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::parentRect() const {
    if (RectTransform* p = parentRectTransform()) return p->rect();
    Vec2 s = Canvas::size();
    return {0.0f, 0.0f, s.x, s.y};
}

Rect RectTransform::rect() const {
    // RectIn ignores its argument for a root canvas, so an empty one saves the walk up the
    // parents.
    return RectIn(IsRootCanvasObject(*this) ? Rect{} : parentRect());
}

Rect RectTransform::RectIn(const Rect& pr) const {
    Vec2 size;
    if (IsRootCanvasObject(*this)) {
        size = Canvas::size();
    } else {
        // In a parent 400 wide, anchors at 0.25 and 0.75 with a sizeDelta of 20 make a width of
        // 220.
        size = {pr.width * (anchorMax.x - anchorMin.x) + sizeDelta.x,
                pr.height * (anchorMax.y - anchorMin.y) + sizeDelta.y};
    }
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Affine RectTransform::LocalToParent() const {
    return LocalToParentIn(parentRect());
}

Affine RectTransform::LocalToParentIn(const Rect& pr) const {
    if (IsRootCanvasObject(*this)) {
        Vec2 s = Canvas::size();
        // Shifts the pivot so that the lower left corner lands on the origin. Anchors, local
        // position, rotation and scale play no part for a root canvas.
        Affine base = Affine::Translate({s.x * pivot.x, s.y * pivot.y});
        // A root canvas under something with a rect lies in that rect's space.
        if (parentRectTransform()) base = Affine::Translate(pr.min()) * base;
        return base;
    }
    Vec2 aMin{pr.x + pr.width * anchorMin.x, pr.y + pr.height * anchorMin.y};
    Vec2 aMax{pr.x + pr.width * anchorMax.x, pr.y + pr.height * anchorMax.y};
    Vec2 at =
        aMin + Vec2{(aMax.x - aMin.x) * pivot.x, (aMax.y - aMin.y) * pivot.y} + anchoredPosition();
    Vec3 s = transform().localScale();
    float sx = s.x * std::cos(tilt.y * kDegToRad);
    float sy = s.y * std::cos(tilt.x * kDegToRad);
    // Applied right to left: scale and rotation come before the shift, so both act about the
    // pivot.
    return Affine::Translate(at) * Affine::Rotate(transform().localRotation()) *
           Affine::Scale({sx, sy});
}

Affine RectTransform::LocalToCanvas() const {
    if (RectTransform* p = parentRectTransform()) return p->LocalToCanvas() * LocalToParent();
    return LocalToParent();
}

Affine RectTransform::LocalToScreen() const {
    return Canvas::CanvasToScreen() * LocalToCanvas();
}

Vec2 RectTransform::ScreenToLocal(Vec2 windowPixel) const {
    return LocalToScreen().Inverse().Apply(windowPixel);
}

bool RectTransform::ContainsScreenPoint(Vec2 windowPixel) const {
    // An element scaled to zero has no inverse map, so it contains no point.
    if (std::fabs(LocalToScreen().Determinant()) < 1e-12f) return false;
    return rect().Contains(ScreenToLocal(windowPixel));
}

Vec2 RectTransform::CanvasPosition() const {
    return LocalToCanvas().Apply({0.0f, 0.0f});
}

Vec2 RectTransform::ScreenPosition() const {
    return LocalToScreen().Apply({0.0f, 0.0f});
}

Vec3 RectTransform::WorldPosition() const {
    float z = transform().localPosition().z;
    Camera* cam = Camera::main();
    if (!cam) {
        Vec2 p = CanvasPosition();
        return {p.x, p.y, z};
    }
    Vec3 w = cam->ScreenToWorldPoint(ScreenPosition());
    return {w.x, w.y, z};
}

Canvas* RectTransform::canvas() const {
    // A disabled canvas is passed over and the search goes on above it.
    for (const Transform* t = &transform(); t; t = t->parent()) {
        if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled()) return c;
    }
    return nullptr;
}

}  // namespace engine
