#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

// Corner limit of one convex piece (Box2D's polygon limit).
inline constexpr int kMaxPartCorners = 8;
// Points closer than this count as one corner; boxes are never thinner than twice this.
inline constexpr float kMinExtent = 0.005f;

// One convex piece of a collider's shape, in the collider's frame (the object's position and
// rotation, already scaled): a circle, or a convex polygon with its corners counter-clockwise.
struct ColliderPart {
    enum class Kind : uint8_t { Circle, Polygon };
    Kind kind = Kind::Circle;
    Vec2 center{};
    float radius = 0.0f;
    int count = 0;
    std::array<Vec2, kMaxPartCorners> corners{};

    static ColliderPart Circle(Vec2 center, float radius);
    // Corners counter-clockwise, convex, 3..kMaxPartCorners of them.
    static ColliderPart Polygon(const Vec2* corners, int count);
};

// Splits the closed outline `points` (either winding, modified as scratch) into convex pieces
// appended to `out`. A concave outline is cut into triangles, a self-crossing one is replaced by
// its convex hull. False, appending nothing, when fewer than three distinct non-collinear
// points remain.
bool SplitOutline(std::vector<Vec2>& points, std::vector<ColliderPart>& out);

// The point of `part` nearest to `p` (both in the part's frame); `inside` tells whether `p` lies
// in the part (then the point is `p` itself).
Vec2 ClosestPointOnPart(const ColliderPart& part, Vec2 p, bool& inside);

}  // namespace engine
