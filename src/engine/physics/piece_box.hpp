#pragma once

// The exact box of one convex piece as Box2D's ComputeAABB gives it, in two steps: the piece's
// extent about the collider's origin at an angle (worked out again only when the angle or the
// piece changes), then the box at a position, a few additions. Adding the position to every
// corner and then taking the least is the same as taking the least and then adding the position,
// rounding included (rounding never changes which of two sums is smaller), so the box is Box2D's
// own to the bit. And the answers of Box2D's overlap test that are known without running it.
// Used by physics.cpp only; no Box2D header reaches the rest of the engine.

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>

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

// Farther than Box2D's tolerance from the edge of touching by many times its rounding: where
// a circle is clearly apart from or clearly inside the other piece, the answer of the exact test
// is known without running it.
inline constexpr float kClearly = 1.0e-3f;
enum class Answer { Apart, Touching, Ask };

inline Answer CircleAgainstCircle(const b2CircleShape& a, const b2Transform& xa,
                                  const b2CircleShape& b, const b2Transform& xb) {
    const b2Vec2 d = b2Mul(xa, a.m_p) - b2Mul(xb, b.m_p);
    const float reach = a.m_radius + b.m_radius;
    const float far = reach + kClearly;
    if (d.LengthSquared() > far * far) return Answer::Apart;
    const float near = reach - kClearly;
    if (near > 0.0f && d.LengthSquared() < near * near) return Answer::Touching;
    return Answer::Ask;
}

// The circle's centre against the polygon, as Box2D's own circle contact finds it: the edge it
// lies farthest beyond gives the distance, to that edge or to one of its ends. Inside all edges
// it touches.
inline Answer CircleAgainstPolygon(const b2PolygonShape& polygon, const b2Transform& xp,
                                   const b2CircleShape& circle, const b2Transform& xc) {
    const b2Vec2 c = b2MulT(xp, b2Mul(xc, circle.m_p));
    const float reach = circle.m_radius + polygon.m_radius;
    float separation = -b2_maxFloat;
    int32 edge = 0;
    for (int32 i = 0; i < polygon.m_count; ++i) {
        const float s = b2Dot(polygon.m_normals[i], c - polygon.m_vertices[i]);
        if (s > separation) {
            separation = s;
            edge = i;
        }
    }
    if (separation > reach + kClearly) return Answer::Apart;
    if (separation < -kClearly) return Answer::Touching;
    if (separation < 0.0f) return Answer::Ask;
    const b2Vec2 v1 = polygon.m_vertices[edge];
    const b2Vec2 v2 = polygon.m_vertices[edge + 1 < polygon.m_count ? edge + 1 : 0];
    float distance = separation;
    if (b2Dot(c - v1, v2 - v1) <= 0.0f) {
        distance = b2Distance(c, v1);
    } else if (b2Dot(c - v2, v1 - v2) <= 0.0f) {
        distance = b2Distance(c, v2);
    }
    if (distance > reach + kClearly) return Answer::Apart;
    if (distance < reach - kClearly) return Answer::Touching;
    return Answer::Ask;
}

}  // namespace engine::physics_world
