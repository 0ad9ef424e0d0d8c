/*
 * Turns shapes into window-space vertices, indices and batches appended to the draw list. Quad and
 * Rect both go through Polygon, which joins or opens a batch, then adds its vertices and the
 * indices that refer to them. Indices count from the start of the whole list, not of the batch.
 */
#include "engine/ui/draw_list.hpp"

#include <algorithm>

namespace engine {
namespace {
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

UiVertex MeshBuilder::Vertex(Vec2 local, Vec2 uv, Color color) const {
    Color c = color;
    if (_override) {
        // An effect copy replaces the shape's colour; with keepAlpha it still fades with the
        // shape's own alpha. The graphic's overall alpha is applied below in either case.
        float a = _overrideColor.a * (_keepAlpha ? color.a : 1.0f);
        c = {_overrideColor.r, _overrideColor.g, _overrideColor.b, a};
    }
    Vec2 p = _toScreen.Apply(local + _offset);
    return {p.x, p.y, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a * _alpha), uv.x, uv.y};
}

int MeshBuilder::BeginBatch(const Picture* texture, int vertexCount) {
    int base = static_cast<int>(_list.vertices.size());
    // Only the last batch can be extended: joining an earlier one would change what is drawn over
    // what.
    bool same = !_list.batches.empty() && _list.batches.back().texture == texture &&
                _list.batches.back().clipped == _clipped &&
                (!_clipped || _list.batches.back().clip == _clip);
    if (!same) {
        UiBatch b;
        b.texture = texture;
        b.firstIndex = static_cast<int>(_list.indices.size());
        b.clipped = _clipped;
        b.clip = _clip;
        _list.batches.push_back(b);
    }
    (void)vertexCount;
    return base;
}

void MeshBuilder::Quad(const Picture* texture, const Vec2 (&corners)[4], const Vec2 (&uvs)[4],
                       Color color) {
    Polygon(texture, corners, uvs, 4, color);
}

void MeshBuilder::Rect(const Picture* texture, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color color) {
    const Vec2 corners[4] = {{p0.x, p0.y}, {p0.x, p1.y}, {p1.x, p1.y}, {p1.x, p0.y}};
    const Vec2 uvs[4] = {{uv0.x, uv0.y}, {uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}};
    Polygon(texture, corners, uvs, 4, color);
}

void MeshBuilder::Polygon(const Picture* texture, const Vec2* corners, const Vec2* uvs, int count,
                          Color color) {
    if (count < 3) return;
    // Invisible shapes leave before BeginBatch, so they can't split a run. An effect that ignores
    // the shape's alpha may still show, so it goes on.
    if (color.a * _alpha <= 0.0f && !(_override && _overrideColor.a > 0.0f && !_keepAlpha)) return;
    int base = BeginBatch(texture, count);
    for (int i = 0; i < count; ++i) _list.vertices.push_back(Vertex(corners[i], uvs[i], color));
    // Four corners give the triangles 0-1-2 and 0-2-3, six indices in all.
    for (int i = 1; i + 1 < count; ++i) {
        _list.indices.push_back(base);
        _list.indices.push_back(base + i);
        _list.indices.push_back(base + i + 1);
    }
    _list.batches.back().indexCount += 3 * (count - 2);
}

}  // namespace engine
