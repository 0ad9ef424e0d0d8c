/*
 * Turns an image's rectangle into textured quads or a round fan, and decides whether a point on it
 * takes a touch. Populate narrows the rectangle with DrawRect, picks a texture (the given picture,
 * else the sprite, else the atlas's white region) and draws it sliced, whole or partly filled.
 * HitTest runs the same DrawRect and SliceAxis the other way, from a point back to a pixel, so a
 * change to that layout affects both. Both also use the sprite that SpriteFor caches.
 */
#include "engine/ui/image.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_sprites.hpp"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

Vec2 Lerp(Vec2 a, Vec2 b, Vec2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

// The texture rectangle of what an image draws: top-left and bottom-right (v down).
struct Source {
    const Picture* texture = nullptr;
    Vec2 uv0{0.0f, 0.0f};
    Vec2 uv1{1.0f, 1.0f};
    Vec2 nominal{};  // the picture's size in canvas units, for slicing
};

// The nine-slice grid along one axis: positions (4) and texture coordinates (4).
void SliceAxis(float start, float size, float lowBorder, float highBorder, float nominal, float t0,
               float t1, float (&pos)[4], float (&tex)[4]) {
    float borders = lowBorder + highBorder;
    // Borders too big for the rectangle shrink by one factor and the middle closes up: 30 and 30
    // in a size of 40 become 20 and 20, so pos[1] equals pos[2].
    float shrink = borders > size && borders > 0.0f ? size / borders : 1.0f;
    float lo = lowBorder * shrink, hi = highBorder * shrink;
    pos[0] = start;
    pos[1] = start + lo;
    pos[2] = start + size - hi;
    pos[3] = start + size;
    // Texture cuts use the unshrunk borders as shares of the picture, so a shrunk corner still
    // shows its whole corner: a border of 16 on a nominal 64 cuts at 0.25. t0 may be above t1, as
    // it is for v.
    float n = nominal > 0.0f ? nominal : 1.0f;
    tex[0] = t0;
    tex[1] = t0 + (t1 - t0) * std::min(1.0f, lowBorder / n);
    tex[2] = t1 - (t1 - t0) * std::min(1.0f, highBorder / n);
    tex[3] = t1;
}

}  // namespace

void Image::SetSprite(std::string_view path) {
    if (path == _spritePath) return;
    _spritePath = std::string(path);
    _sprite = nullptr;
    // No wanted size is below 1, so -1 makes the next SpriteFor ask for the new path.
    _spriteW = _spriteH = -1;
}

void Image::SetNativeSize() {
    Vec2 size = !_spritePath.empty() ? UiSprites::NominalSize(_spritePath)
                : picture            ? Vec2{static_cast<float>(picture->width()),
                                 static_cast<float>(picture->height())}
                                     : Vec2{};
    if (size.x > 0 && size.y > 0) rectTransform().sizeDelta = size;
}

const UiSprite* Image::SpriteFor(const Rect& rect, bool& later) {
    later = false;
    if (_spritePath.empty()) return nullptr;
    float scale = Canvas::scaleFactor();
    Vec2 want = rect.size();
    // A sliced sprite is asked for at its nominal size, so resizing the panel keeps w and h and
    // reuses the cached sprite.
    if (type == Type::Sliced) want = UiSprites::NominalSize(_spritePath);
    int w = std::max(1, static_cast<int>(std::lround(want.x * scale)));
    int h = std::max(1, static_cast<int>(std::lround(want.y * scale)));
    if (w != _spriteW || h != _spriteH) {
        auto sprite = UiSprites::GetInTime(_spritePath, w, h, later);
        // Left for a later frame: asked again then, and nothing drawn till it is there.
        if (later) return nullptr;
        // The size is recorded even when the sprite is null, so a failed request is not repeated
        // until the size or path changes.
        _sprite = std::move(sprite);
        _spriteW = w;
        _spriteH = h;
    }
    return _sprite.get();
}

Rect Image::DrawRect(const Rect& rect) const {
    if (!preserveAspect || type == Type::Sliced) return rect;
    Vec2 n = !_spritePath.empty() ? UiSprites::NominalSize(_spritePath)
             : picture
                 ? Vec2{static_cast<float>(picture->width()), static_cast<float>(picture->height())}
                 : Vec2{};
    if (n.x <= 0 || n.y <= 0 || rect.width <= 0 || rect.height <= 0) return rect;
    float aspect = n.x / n.y;
    Rect r = rect;
    // The rectangle is too wide for the picture, so height decides and the pivot shares out the
    // spare width: a square picture in 200 x 100 becomes 100 wide, moved right by 50 at pivot 0.5.
    if (rect.width / rect.height > aspect) {
        r.width = rect.height * aspect;
        r.x = rect.x + (rect.width - r.width) * rectTransform().pivot.x;
    } else {
        r.height = rect.width / aspect;
        r.y = rect.y + (rect.height - r.height) * rectTransform().pivot.y;
    }
    return r;
}

void Image::Populate(MeshBuilder& mesh, const Rect& fullRect) {
    Rect rect = DrawRect(fullRect);
    if (rect.width <= 0.0f || rect.height <= 0.0f) return;
    Source src;
    bool later = false;
    const UiSprite* s = picture ? nullptr : SpriteFor(rect, later);
    if (later) return;
    if (picture) {
        src.texture = picture.get();
        src.nominal = {static_cast<float>(picture->width()), static_cast<float>(picture->height())};
    } else if (s) {
        // A sprite without an atlas page has its own picture, and the default 0..1 coordinates
        // cover it.
        if (s->region.page) {
            src.texture = s->region.page;
            src.uv0 = s->region.uv0;
            src.uv1 = s->region.uv1;
        } else {
            src.texture = s->picture.get();
        }
        src.nominal = UiSprites::NominalSize(_spritePath);
    } else {
        // Reached with no picture and no path, and also when the path gave no sprite: a flat
        // rectangle in the draw colour.
        AtlasRegion white = UiAtlas::White();
        src.texture = white.page;
        src.uv0 = white.uv0;
        src.uv1 = white.uv1;
    }
    Color c = drawColor();
    // Local y grows up, texture v grows down: the bottom edge takes uv1.y.
    Vec2 tBottomLeft{src.uv0.x, src.uv1.y};
    Vec2 tTopRight{src.uv1.x, src.uv0.y};

    if (type == Type::Sliced && (!_spritePath.empty() || picture)) {
        float px[4], py[4], tu[4], tv[4];
        SliceAxis(rect.x, rect.width, border.left, border.right, src.nominal.x, src.uv0.x,
                  src.uv1.x, px, tu);
        // Positions run from the bottom up, so v runs from uv1.y to uv0.y and the bottom border is
        // the low one.
        SliceAxis(rect.y, rect.height, border.bottom, border.top, src.nominal.y, src.uv1.y,
                  src.uv0.y, py, tv);
        for (int yi = 0; yi < 3; ++yi) {
            for (int xi = 0; xi < 3; ++xi) {
                // Zero borders and a closed-up middle leave cells with no area; they add no
                // triangles.
                if (px[xi + 1] <= px[xi] || py[yi + 1] <= py[yi]) continue;
                mesh.Rect(src.texture, {px[xi], py[yi]}, {px[xi + 1], py[yi + 1]}, {tu[xi], tv[yi]},
                          {tu[xi + 1], tv[yi + 1]}, c);
            }
        }
        return;
    }
    if (type != Type::Filled || fillAmount >= 1.0f) {
        mesh.Rect(src.texture, rect.min(), rect.max(), tBottomLeft, tTopRight, c);
        return;
    }
    float fill = std::clamp(fillAmount, 0.0f, 1.0f);
    if (fill <= 0.0f) return;
    if (fillMethod == FillMethod::Horizontal) {
        // Position and texture are cut by the same share, so the picture is cropped, not squeezed:
        // a fill of 0.25 on a width of 200 ends at 50, a quarter of the way through u.
        Vec2 p1{rect.x + rect.width * fill, rect.y + rect.height};
        Vec2 t1{src.uv0.x + (src.uv1.x - src.uv0.x) * fill, src.uv0.y};
        mesh.Rect(src.texture, rect.min(), p1, tBottomLeft, t1, c);
        return;
    }
    if (fillMethod == FillMethod::Vertical) {
        Vec2 p1{rect.x + rect.width, rect.y + rect.height * fill};
        Vec2 t1{src.uv1.x, src.uv1.y + (src.uv0.y - src.uv1.y) * fill};
        mesh.Rect(src.texture, rect.min(), p1, tBottomLeft, t1, c);
        return;
    }
    // Round, clockwise from twelve o'clock: a fan from the centre along the rectangle's edge.
    Vec2 centre = rect.center();
    Vec2 half{rect.width * 0.5f, rect.height * 0.5f};
    // At most seven are used: the centre, the start, four corners and the end.
    Vec2 points[8];
    int n = 0;
    points[n++] = centre;
    auto edgePoint = [&](float turn) {  // 0 = top, clockwise, 1 = a whole turn
        float a = turn * 2.0f * kPi;
        float dx = std::sin(a), dy = std::cos(a);
        // Stretches the direction until it meets the nearer side; 1e9 rules out a side the ray
        // runs parallel to. With half 100 x 50 and turn 0.25, k is 100, the middle of the right
        // side.
        float k = std::min(std::fabs(dx) > 1e-6f ? half.x / std::fabs(dx) : 1e9f,
                           std::fabs(dy) > 1e-6f ? half.y / std::fabs(dy) : 1e9f);
        return Vec2{centre.x + dx * k, centre.y + dy * k};
    };
    points[n++] = edgePoint(0.0f);
    // Corners at 1/8, 3/8, 5/8, 7/8 of the turn for a square; in general by the rect's shape.
    float cornerTurn = std::atan2(half.x, half.y) / (2.0f * kPi);
    // In rising order, as the fan needs. Half 100 x 50 gives about 0.176, 0.324, 0.676 and 0.824,
    // so a fill of 0.5 passes the first two.
    const float corners[4] = {cornerTurn, 0.5f - cornerTurn, 0.5f + cornerTurn, 1.0f - cornerTurn};
    for (float ct : corners) {
        // Strictly less, since a fill that ends exactly on a corner gets that point from the line
        // after the loop.
        if (ct < fill) points[n++] = edgePoint(ct);
    }
    points[n++] = edgePoint(fill);
    Vec2 uvs[8];
    for (int i = 0; i < n; ++i) {
        Vec2 t{(points[i].x - rect.x) / rect.width, (points[i].y - rect.y) / rect.height};
        uvs[i] = Lerp(tBottomLeft, tTopRight, t);
    }
    // Clockwise on screen is counter-clockwise here (y up); winding does not matter to SDL.
    mesh.Polygon(src.texture, points, uvs, n, c);
}

bool Image::HitTest(Vec2 local, const Rect& fullRect) const {
    if (alphaHitTestMinimumThreshold <= 0.0f) return true;
    // A picture given as it is, or the alpha of the UI picture as drawn (not drawn yet,
    // headless: at its own size).
    const Picture* pic = picture.get();
    std::shared_ptr<const UiSprite> sprite = pic ? nullptr : _sprite;
    if (!pic && !sprite && !_spritePath.empty()) sprite = UiSprites::Get(_spritePath, 0, 0);
    // With no alpha to test, the whole rectangle takes the touch.
    if (!pic && (!sprite || sprite->alpha.empty())) return true;
    const int picW = pic ? pic->width() : sprite->width;
    const int picH = pic ? pic->height() : sprite->height;
    Rect rect = DrawRect(fullRect);
    if (!rect.Contains(local)) return false;
    float u = (local.x - rect.x) / rect.width;
    float v = (local.y - rect.y) / rect.height;
    if (type == Type::Sliced) {
        Vec2 n = picture ? Vec2{static_cast<float>(pic->width()), static_cast<float>(pic->height())}
                         : UiSprites::NominalSize(_spritePath);
        float px[4], py[4], tu[4], tv[4];
        SliceAxis(rect.x, rect.width, border.left, border.right, n.x, 0.0f, 1.0f, px, tu);
        SliceAxis(rect.y, rect.height, border.bottom, border.top, n.y, 0.0f, 1.0f, py, tv);
        // The inverse of SliceAxis: finds the cell holding p and interpolates its texture share.
        // With pos 0, 20, 180, 200 and tex 0, 0.2, 0.8, 1, p = 100 gives 0.5. Cells without width
        // are skipped, which also avoids dividing by zero.
        auto map = [](float p, const float(&pos)[4], const float(&tex)[4]) {
            for (int i = 0; i < 3; ++i) {
                if (p <= pos[i + 1] && pos[i + 1] > pos[i]) {
                    return tex[i] + (tex[i + 1] - tex[i]) * (p - pos[i]) / (pos[i + 1] - pos[i]);
                }
            }
            return tex[3];
        };
        u = map(local.x, px, tu);
        v = map(local.y, py, tv);
    }
    // A point on the far edge gives u = 1 and would index one past the last column without the
    // clamp.
    int col = std::clamp(static_cast<int>(u * picW), 0, picW - 1);
    int row = std::clamp(static_cast<int>(v * picH), 0, picH - 1);
    if (pic) return pic->GetPixel(col, row).a >= alphaHitTestMinimumThreshold;
    // Rows from the bottom here, top-down in the alpha.
    const size_t at = static_cast<size_t>(picH - 1 - row) * static_cast<size_t>(picW) +
                      static_cast<size_t>(col);
    // Alpha bytes are scaled to 0..1 to compare with the threshold: 128 is about 0.502 and passes
    // 0.5.
    return sprite->alpha[at] * (1.0f / 255.0f) >= alphaHitTestMinimumThreshold;
}

void RawImage::Populate(MeshBuilder& mesh, const Rect& rect) {
    if (!texture || rect.width <= 0.0f || rect.height <= 0.0f) return;
    // uvRect is y up; the picture's v runs down.
    Vec2 t0{uvRect.x, 1.0f - uvRect.y};
    // For the upper half, uvRect {0, 0.5, 1, 0.5}, v goes from 0.5 at the bottom to 0 at the top.
    Vec2 t1{uvRect.x + uvRect.width, 1.0f - (uvRect.y + uvRect.height)};
    mesh.Rect(texture.get(), rect.min(), rect.max(), t0, t1, drawColor());
}

}  // namespace engine
