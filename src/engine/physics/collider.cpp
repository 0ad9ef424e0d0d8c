/*
 * Turns each collider's fields into convex parts in the object's frame and answers point queries
 * against them. The parts have scale and offset built in but not position or rotation, so moving
 * or turning an object needs no rebuild; queries bring the world point into that frame instead.
 * Parts are cached and rebuilt through the shape's own BuildParts when the scale or a field has
 * changed. Contacts and enabling are passed on to the physics world.
 */
#include "engine/physics/collider.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

Vec2 Rotate(Vec2 v, float radians) {
    float c = std::cos(radians);
    float s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Vec2 Scaled(Vec2 v, Vec2 scale) {
    return {v.x * scale.x, v.y * scale.y};
}

}  // namespace

// --- Collider ---

Collider::Collider(Kind kind) : _kind(kind) {
    Physics::Install();
}

// The derived shape is already destroyed here, so nothing reached from this call may use
// BuildParts.
Collider::~Collider() {
    physics_world::Remove(*this);
}

void Collider::RebuildParts(Vec2 scale) const {
    _parts.clear();
    BuildParts(scale, _parts);
    _builtScale = scale;
    _builtOffset = offset;
    _seenEdits = ShapeEdits::count();
    ++_partsVersion;
    // Version 0 means never built, so a counter that wraps round skips it. A shape that yields no
    // parts still gets a version and is not rebuilt at every call.
    if (_partsVersion == 0) _partsVersion = 1;
}

Vec2 Collider::ClosestPoint(Vec2 worldPoint) const {
    const Transform& t = transform();
    Vec2 origin = t.position().xy();
    float angle = t.rotation() * kDegToRad;
    Vec2 scale = ColliderScale(t.lossyScale());
    const auto& parts = PartsFor(scale);
    if (parts.empty()) return origin + Rotate(Scaled(offset, scale), angle);

    // Undoes position and rotation only. For an object at (10, 0) turned 90 degrees, the point
    // (10, 3) becomes (3, 0); a circle of radius 1 answers (1, 0), which turns back into (10, 1).
    Vec2 local = Rotate(worldPoint - origin, -angle);
    Vec2 best{};
    float bestDistance = INFINITY;
    for (const ColliderPart& part : parts) {
        bool inside = false;
        Vec2 q = ClosestPointOnPart(part, local, inside);
        // Returning the argument itself spares an inside point the rounding of a turn there and
        // back.
        if (inside) return worldPoint;
        float d = (q - local).Length();
        if (d < bestDistance) {
            bestDistance = d;
            best = q;
        }
    }
    return origin + Rotate(best, angle);
}

bool Collider::OverlapPoint(Vec2 worldPoint) const {
    const Transform& t = transform();
    Vec2 local = Rotate(worldPoint - t.position().xy(), -t.rotation() * kDegToRad);
    for (const ColliderPart& part : PartsFor(ColliderScale(t.lossyScale()))) {
        bool inside = false;
        ClosestPointOnPart(part, local, inside);
        if (inside) return true;
    }
    return false;
}

bool Collider::IsTouching(const Collider& other) const {
    return physics_world::Touching(*this, other);
}

void Collider::OnEnable() {
    physics_world::Enable(*this);
}

void Collider::OnDisable() {
    physics_world::Disable(*this);
}

// --- CircleCollider ---

CircleCollider::CircleCollider(float radius_, Vec2 offset_)
    : Collider(Kind::Circle), radius(radius_) {
    offset = offset_;
}

void CircleCollider::BuildParts(Vec2 scale, std::vector<ColliderPart>& out) const {
    // Kept as set, before the clamp, because FieldsDiffer compares it with the raw field; a
    // clamped copy of a negative radius would differ after every edit.
    _builtRadius = radius;
    float r = std::max(radius.get(), 0.0f) * std::max(scale.x, scale.y);
    out.push_back(ColliderPart::Circle(Scaled(offset, scale), r));
}

// --- BoxCollider ---

BoxCollider::BoxCollider(Vec2 size_, Vec2 offset_) : Collider(Kind::Box), size(size_) {
    offset = offset_;
}

void BoxCollider::BuildParts(Vec2 scale, std::vector<ColliderPart>& out) const {
    _builtSize = size;
    Vec2 c = Scaled(offset, scale);
    // Half extents never fall below kMinExtent, so a box of size 0 still has an area. Size (2, 1)
    // at scale (1, 2) gives halves of 1 and 1.
    float hx = std::max(std::fabs(size.get().x) * scale.x * 0.5f, kMinExtent);
    float hy = std::max(std::fabs(size.get().y) * scale.y * 0.5f, kMinExtent);
    Vec2 corners[4] = {
        {c.x - hx, c.y - hy}, {c.x + hx, c.y - hy}, {c.x + hx, c.y + hy}, {c.x - hx, c.y + hy}};
    out.push_back(ColliderPart::Polygon(corners, 4));
}

// --- PolygonCollider ---

PolygonCollider::PolygonCollider(std::vector<Vec2> points_, Vec2 offset_)
    : Collider(Kind::Polygon), points(std::move(points_)) {
    offset = offset_;
}

void PolygonCollider::BuildParts(Vec2 scale, std::vector<ColliderPart>& out) const {
    _builtPoints = points;
    _scratch.clear();
    // The offset is added before scaling, so it scales along with the points.
    for (Vec2 p : points) _scratch.push_back(Scaled(p + offset, scale));
    // A collider with no points yet is not worth a warning. Others warn once per rebuild, not once
    // per frame.
    if (!SplitOutline(_scratch, out) && !points.empty()) {
        spdlog::warn("polygon collider on '{}' has no area ({} points): it touches nothing",
                     gameObject().name(), points.size());
    }
}

}  // namespace engine
