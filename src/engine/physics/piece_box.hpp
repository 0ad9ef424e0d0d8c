#pragma once

// The exact box of one convex piece as Box2D's ComputeAABB gives it, in two steps: the piece's
// extent about the collider's origin at an angle (worked out again only when the angle or the
// piece changes), then the box at a position, a few additions. Adding the position to every
// corner and then taking the least is the same as taking the least and then adding the position,
// rounding included (rounding never changes which of two sums is smaller), so the box is Box2D's
// own to the bit. Used by physics.cpp only; no Box2D header reaches the rest of the engine.

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_polygon_shape.h>

namespace engine::physics_world {

struct PieceExtent {
    b2Vec2 lower{0.0f, 0.0f};  // of the turned corners (or centre), before the skin
    b2Vec2 upper{0.0f, 0.0f};
    float radius = 0.0f;  // the circle's radius or the polygon's skin
};

inline PieceExtent CircleExtent(const b2CircleShape& circle, const b2Rot& q) {
    const b2Vec2 c = b2Mul(q, circle.m_p);
    return {c, c, circle.m_radius};
}

inline PieceExtent PolygonExtent(const b2PolygonShape& polygon, const b2Rot& q) {
    PieceExtent e;
    e.lower = b2Mul(q, polygon.m_vertices[0]);
    e.upper = e.lower;
    for (int32 i = 1; i < polygon.m_count; ++i) {
        const b2Vec2 v = b2Mul(q, polygon.m_vertices[i]);
        e.lower = b2Min(e.lower, v);
        e.upper = b2Max(e.upper, v);
    }
    e.radius = polygon.m_radius;
    return e;
}

inline b2AABB BoxAt(const PieceExtent& e, const b2Vec2& p) {
    b2AABB box;
    box.lowerBound.Set((p.x + e.lower.x) - e.radius, (p.y + e.lower.y) - e.radius);
    box.upperBound.Set((p.x + e.upper.x) + e.radius, (p.y + e.upper.y) + e.radius);
    return box;
}

}  // namespace engine::physics_world
