#pragma once

#include <cstdint>
#include <vector>

#include "engine/assets/picture.hpp"
#include "engine/core/math.hpp"
#include "engine/render/screen.hpp"
#include "engine/ui/affine.hpp"

namespace engine {

// One corner of a UI triangle, in window pixels, laid out as the drawing backend takes it.
struct UiVertex {
    float x = 0.0f, y = 0.0f;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0.0f, v = 0.0f;
};

// A run of triangles that draws with one texture and one clip: one draw call.
struct UiBatch {
    const Picture* texture = nullptr;
    int firstIndex = 0;
    int indexCount = 0;
    bool clipped = false;
    PixelRect clip{};
};

// What the UI draws in one frame, in order. Its buffers keep their capacity from frame to frame,
// so a steady frame allocates nothing.
struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<int> indices;
    std::vector<UiBatch> batches;
    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
};

// Writes one graphic's triangles into the draw list: positions in the graphic's own space
// (canvas units about its pivot), mapped to the window by `toScreen`.
class MeshBuilder {
public:
    MeshBuilder(UiDrawList& list) : _list(list) {}

    // Set by the UI for each graphic (and each shadow copy of it).
    void Begin(const Affine& toScreen, float alpha, bool clipped, PixelRect clip) {
        _toScreen = toScreen;
        _alpha = alpha;
        _clipped = clipped;
        _clip = clip;
        _offset = {0.0f, 0.0f};
        _override = false;
    }
    // Shadow and outline copies: the same shape moved by `offset` (canvas units) in one colour.
    void SetEffect(Vec2 offset, Color color, bool keepAlpha) {
        _offset = offset;
        _overrideColor = color;
        _keepAlpha = keepAlpha;
        _override = true;
    }

    // A quad with corners bottom-left, top-left, top-right, bottom-right and their texture
    // coordinates (0..1 of `texture`, v down).
    void Quad(const Picture* texture, const Vec2 (&corners)[4], const Vec2 (&uvs)[4], Color color);
    // The axis-aligned quad [p0, p1] with texture rectangle [uv0, uv1] (uv0 at p0).
    void Rect(const Picture* texture, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color color);
    // A triangle fan around corners[0].
    void Polygon(const Picture* texture, const Vec2* corners, const Vec2* uvs, int count,
                 Color color);

    float alpha() const { return _alpha; }

private:
    int BeginBatch(const Picture* texture, int vertexCount);
    UiVertex Vertex(Vec2 local, Vec2 uv, Color color) const;

    UiDrawList& _list;
    Affine _toScreen{};
    float _alpha = 1.0f;
    bool _clipped = false;
    PixelRect _clip{};
    Vec2 _offset{};
    bool _override = false;
    bool _keepAlpha = true;
    Color _overrideColor{};
};

}  // namespace engine
