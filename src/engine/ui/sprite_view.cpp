/*
 * Gathers the sprite renderers below the element, sorts them for drawing and emits one textured
 * quad for each into the mesh. Each corner goes through the local placements from the renderer up
 * to this element, then through one map that scales units to canvas units and moves the origin to
 * the rectangle's centre. Both scratch vectors are cleared and refilled on every call.
 */
#include "engine/ui/sprite_view.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace engine {
namespace {

// The placement of `t` in the frame of `top` (one of its parents), as a 2D map.
Affine PlacementUnder(const Transform& t, const Transform& top) {
    // Walking from the leaf upwards, each parent's map goes on the left, so it applies after its
    // child's. The placement of `top` itself is left out, and when `t` is `top` the result is the
    // identity.
    Affine m{};
    for (const Transform* at = &t; at && at != &top; at = at->parent()) {
        const Vec3 p = at->localPosition();
        const Vec3 s = at->localScale();
        m = Affine::Translate({p.x, p.y}) * Affine::Rotate(at->localRotation()) *
            Affine::Scale({s.x, s.y}) * m;
    }
    return m;
}

}  // namespace

void SpriteView::Populate(MeshBuilder& mesh, const Rect& rect) {
    _found.clear();
    gameObject().GetComponentsInChildren(_found, false);
    _sorted.clear();
    for (size_t i = 0; i < _found.size(); ++i) {
        SpriteRenderer* r = _found[i];
        if (!r->enabled() || !r->sprite) continue;
        r->drawnInUi = true;
        _sorted.push_back({r, r->sortingLayer, r->sortingOrder, i});
    }
    std::sort(_sorted.begin(), _sorted.end(), [](const Entry& a, const Entry& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        // std::sort is not stable, so the index found breaks ties; without it, equal sprites could
        // swap places.
        return a.serial < b.serial;
    });
    const Affine toView =
        Affine::Translate(rect.center()) * Affine::Scale({canvasUnitsPerUnit, canvasUnitsPerUnit});
    const Color tint = drawColor();
    for (const Entry& e : _sorted) {
        const SpriteRenderer* r = e.renderer;
        const Affine m = toView * PlacementUnder(r->transform(), transform());
        if (m.Determinant() == 0.0f) continue;
        // An axis with no positive size takes the picture's own: 200 pixels at 100 per unit give 2
        // units.
        const float w = r->size.x > 0 ? r->size.x : r->sprite->width() / r->sprite->pixelsPerUnit;
        const float h = r->size.y > 0 ? r->size.y : r->sprite->height() / r->sprite->pixelsPerUnit;
        const float left = -w * r->pivot.x, right = w * (1.0f - r->pivot.x);
        const float bottom = -h * r->pivot.y, top = h * (1.0f - r->pivot.y);
        // A mirroring scale mirrors the corners, and with them the picture.
        const Vec2 corners[4] = {m.Apply({left, bottom}), m.Apply({left, top}),
                                 m.Apply({right, top}), m.Apply({right, bottom})};
        // In corner order; v runs downwards, so the bottom corners take 1.
        const Vec2 uvs[4] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
        const Color c{r->color.r * tint.r, r->color.g * tint.g, r->color.b * tint.b,
                      r->color.a * tint.a};
        mesh.Quad(r->sprite.get(), corners, uvs, c);
    }
}

}  // namespace engine
