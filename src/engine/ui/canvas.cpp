/*
 * Keeps the list of enabled canvases and converts between canvas units and window pixels. Awake
 * numbers each canvas and OnEnable places it in the list by that number, so the number must be set
 * first; a canvas enabled again returns to its old place. The conversions read the viewport on
 * every call, so they follow a resized window.
 */
#include "engine/ui/canvas.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/render/screen.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {
namespace {
std::vector<Canvas*>& Registry() {
    static auto* all = new std::vector<Canvas*>();
    return *all;
}
uint64_t g_serial = 0;
}  // namespace

void Canvas::Awake() {
    // A canvas made without a rect fills what it is in (a nested canvas covers its parent).
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>()->Stretch();
    _serial = ++g_serial;
    UiSystem::Install();
}

void Canvas::OnEnable() {
    auto& r = Registry();
    // Kept in creation order, so equal sort orders draw the way they were made.
    auto at = std::upper_bound(r.begin(), r.end(), this, [](const Canvas* a, const Canvas* b) {
        return a->_serial < b->_serial;
    });
    r.insert(at, this);
}

void Canvas::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled()) return false;
    }
    return true;
}

// A nested canvas asks its nearest enabled ancestor canvas, which may ask its own in turn: with
// orders 5, 2 and 7 from the root inwards and no overrides, the innermost gives 5.
int Canvas::renderOrder() const {
    if (drawsOnItsOwn()) return sortingOrder;
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled()) {
            return c->renderOrder();
        }
    }
    return sortingOrder;
}

float Canvas::scaleFactor() {
    PixelRect v = Screen::viewport();
    return v.w > 0.0f ? v.w / kReferenceSize.x : 1.0f;
}

Vec2 Canvas::size() {
    PixelRect v = Screen::viewport();
    if (v.w <= 0.0f || v.h <= 0.0f) return kReferenceSize;
    return {kReferenceSize.x, v.h / scaleFactor()};
}

// Flips y, since canvas y runs up and window y down: a 540 x 960 viewport at (0, 0) has scale 0.5,
// so canvas (0, 0) lands on pixel (0, 960) and (1080, 1920) on (540, 0).
Affine Canvas::CanvasToScreen() {
    PixelRect v = Screen::viewport();
    float s = scaleFactor();
    float h = size().y;
    return {s, 0.0f, 0.0f, -s, v.x, v.y + h * s};
}

Vec2 Canvas::ScreenToCanvas(Vec2 windowPixel) {
    return CanvasToScreen().Inverse().Apply(windowPixel);
}

const std::vector<Canvas*>& Canvas::All() {
    return Registry();
}

}  // namespace engine
