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

float ScaleAxis(float s) {
    return s == 0.0f ? 1.0f : std::fabs(s);
}

}  // namespace

// --- Collider ---

Collider::Collider(Vec2 offset) : _offset(offset) {
    Physics::Install();
}

Collider::~Collider() {
    physics_world::Remove(*this);
}

Vec2 Collider::ColliderScale(Vec3 worldScale) {
    return {ScaleAxis(worldScale.x), ScaleAxis(worldScale.y)};
}

void Collider::SetOffset(Vec2 offset) {
    if (offset == _offset) return;
    _offset = offset;
    MarkShapeDirty();
}

const std::vector<ColliderPart>& Collider::PartsFor(Vec2 scale) const {
    if (_shapeDirty || !(scale == _builtScale)) {
        _parts.clear();
        BuildParts(scale, _parts);
        _builtScale = scale;
        _shapeDirty = false;
        ++_partsVersion;
    }
    return _parts;
}

Vec2 Collider::ClosestPoint(Vec2 worldPoint) const {
    const Transform& t = transform();
    Vec2 origin = t.position().xy();
    float angle = t.rotation() * kDegToRad;
    const auto& parts = PartsFor(ColliderScale(t.lossyScale()));
    if (parts.empty())
        return origin + Rotate(Scaled(_offset, ColliderScale(t.lossyScale())), angle);

    Vec2 local = Rotate(worldPoint - origin, -angle);
    Vec2 best{};
    float bestDistance = INFINITY;
    for (const ColliderPart& part : parts) {
        bool inside = false;
        Vec2 q = ClosestPointOnPart(part, local, inside);
        if (inside) return worldPoint;
        float d = (q - local).Length();
        if (d < bestDistance) {
            bestDistance = d;
            best = q;
        }
    }
    return origin + Rotate(best, angle);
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

CircleCollider::CircleCollider(float radius, Vec2 offset)
    : Collider(offset), _radius(std::max(radius, 0.0f)) {}

void CircleCollider::SetRadius(float radius) {
    radius = std::max(radius, 0.0f);
    if (radius == _radius) return;
    _radius = radius;
    MarkShapeDirty();
}

void CircleCollider::BuildParts(Vec2 scale, std::vector<ColliderPart>& out) const {
    out.push_back(
        ColliderPart::Circle(Scaled(offset(), scale), _radius * std::max(scale.x, scale.y)));
}

// --- BoxCollider ---

BoxCollider::BoxCollider(Vec2 size, Vec2 offset) : Collider(offset), _size(size) {}

void BoxCollider::SetSize(Vec2 size) {
    if (size == _size) return;
    _size = size;
    MarkShapeDirty();
}

void BoxCollider::BuildParts(Vec2 scale, std::vector<ColliderPart>& out) const {
    Vec2 c = Scaled(offset(), scale);
    float hx = std::max(std::fabs(_size.x) * scale.x * 0.5f, kMinExtent);
    float hy = std::max(std::fabs(_size.y) * scale.y * 0.5f, kMinExtent);
    Vec2 corners[4] = {
        {c.x - hx, c.y - hy}, {c.x + hx, c.y - hy}, {c.x + hx, c.y + hy}, {c.x - hx, c.y + hy}};
    out.push_back(ColliderPart::Polygon(corners, 4));
}

// --- PolygonCollider ---

PolygonCollider::PolygonCollider(std::vector<Vec2> points, Vec2 offset)
    : Collider(offset), _points(std::move(points)) {}

void PolygonCollider::SetPoints(std::vector<Vec2> points) {
    _points = std::move(points);
    MarkShapeDirty();
}

void PolygonCollider::BuildParts(Vec2 scale, std::vector<ColliderPart>& out) const {
    _scratch.clear();
    for (Vec2 p : _points) _scratch.push_back(Scaled(p + offset(), scale));
    if (!SplitOutline(_scratch, out) && !_points.empty()) {
        spdlog::warn("polygon collider on '{}' has no area ({} points): it touches nothing",
                     gameObject().name(), _points.size());
    }
}

}  // namespace engine
