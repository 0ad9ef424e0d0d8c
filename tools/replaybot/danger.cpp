/*
 * Samples the live guards and fans into a frame-by-frame recording, then answers from it whether a
 * circle would touch one of them. ReadShapes and Live both walk LiveGuards, so entry i of a
 * frame's samples belongs to shape i as long as the level's lists keep their size and order. Hits
 * needs ReadShapes to have run first. Captures have to come on consecutive frames, because a
 * sample is found by its distance from the first one.
 */
#include "danger.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "game/guards/security.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/world/store_house.hpp"

using engine::Vec2;

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Positive degrees turn counter-clockwise: (1, 0) turned by 90 becomes (0, 1).
Vec2 Rotate(Vec2 v, float degrees) {
    float c = std::cos(degrees * kDegToRad);
    float s = std::sin(degrees * kDegToRad);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float len2 = ab.x * ab.x + ab.y * ab.y;
    // A segment of zero length keeps t at 0, which avoids dividing by zero and measures to `a`.
    float t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return (p - (a + ab * t)).Length();
}

// Every guard and fan of the level, in the map's own order (the same in every run).
std::vector<Security*> LiveGuards() {
    std::vector<Security*> out;
    GamePlayManager* gm = GamePlayManager::Instance();
    if (!gm || !gm->storeHouse) return out;
    out = gm->storeHouse->secuFan;
    out.insert(out.end(), gm->storeHouse->secuMonster.begin(), gm->storeHouse->secuMonster.end());
    return out;
}

}  // namespace

float DistanceTo(const DangerShape& shape, const DangerSample& sample, Vec2 point) {
    // Position and rotation are undone here but scale is not; it is applied to the outline below,
    // so the result stays in world units.
    Vec2 local = Rotate(point - sample.position, -sample.rotation);
    Vec2 s = sample.scale;
    Vec2 c{shape.offset.x * s.x, shape.offset.y * s.y};
    switch (shape.kind) {
        case DangerShape::Kind::Circle: {
            float r = shape.radius * std::max(s.x, s.y);
            return std::max(0.0f, (local - c).Length() - r);
        }
        case DangerShape::Kind::Box: {
            // How far the point lies past the box on each axis, 0 within it: half sides of 1 and a
            // point at (4, 5) from the box's centre give 3 and 4, so distance 5.
            float dx = std::max(0.0f, std::fabs(local.x - c.x) - shape.size.x * s.x * 0.5f);
            float dy = std::max(0.0f, std::fabs(local.y - c.y) - shape.size.y * s.y * 0.5f);
            return std::sqrt(dx * dx + dy * dy);
        }
        case DangerShape::Kind::Polygon: {
            const size_t n = shape.points.size();
            if (n < 3) return 1e9f;
            bool inside = true;
            float best = 1e9f;
            float sign = 0.0f;
            for (size_t i = 0; i < n; ++i) {
                Vec2 a = shape.points[i] + shape.offset;
                Vec2 b = shape.points[(i + 1) % n] + shape.offset;
                a = {a.x * s.x, a.y * s.y};
                b = {b.x * s.x, b.y * s.y};
                float side = Cross(b - a, local - a);
                // The first non-zero side sets the winding, so the points may run either way
                // round; a later edge with the opposite sign puts the point outside.
                if (sign == 0.0f) sign = side;
                if (side * sign < 0.0f) inside = false;
                best = std::min(best, SegmentDistance(local, a, b));
            }
            return inside ? 0.0f : best;
        }
    }
    return 1e9f;
}

void DangerTimeline::ReadShapes() {
    _shapes.clear();
    for (Security* guard : LiveGuards()) {
        DangerShape shape;
        shape.name = guard->gameObject().name();
        engine::Collider* collider = guard->GetComponent<engine::Collider>();
        if (auto* circle = dynamic_cast<engine::CircleCollider*>(collider)) {
            shape.kind = DangerShape::Kind::Circle;
            shape.radius = circle->radius;
            shape.reach = circle->radius;
        } else if (auto* box = dynamic_cast<engine::BoxCollider*>(collider)) {
            shape.kind = DangerShape::Kind::Box;
            shape.size = box->size;
            shape.reach = (box->size.get() * 0.5f).Length();
        } else if (auto* polygon = dynamic_cast<engine::PolygonCollider*>(collider)) {
            shape.kind = DangerShape::Kind::Polygon;
            shape.points = polygon->points;
            for (Vec2 p : polygon->points) shape.reach = std::max(shape.reach, p.Length());
        }
        if (collider) {
            shape.offset = collider->offset;
            // Adding the offset's full length makes reach an upper bound, which Hits relies on to
            // skip far shapes: a 6 by 8 box offset by 2 gets 5 + 2 = 7.
            shape.reach += collider->offset.get().Length();
        }
        // A guard without a collider is stored too, so that the indices stay in step; Live marks
        // it inactive and Hits passes over it.
        _shapes.push_back(std::move(shape));
    }
}

std::vector<DangerSample> DangerTimeline::Live() {
    std::vector<DangerSample> out;
    for (Security* guard : LiveGuards()) {
        DangerSample s;
        const engine::Transform& t = guard->transform();
        engine::Vec3 p = t.position();
        engine::Vec3 scale = t.lossyScale();
        s.position = {p.x, p.y};
        s.rotation = t.rotation();
        s.scale = {scale.x == 0.0f ? 1.0f : std::fabs(scale.x),
                   scale.y == 0.0f ? 1.0f : std::fabs(scale.y)};
        engine::Collider* collider = guard->GetComponent<engine::Collider>();
        s.active =
            collider && collider->isActiveAndEnabled() && guard->status() == EnemyStatus::Normal;
        out.push_back(s);
    }
    return out;
}

void DangerTimeline::Capture(uint64_t frame) {
    if (_frames.empty()) _first = frame;
    _frames.push_back(Live());
}

const std::vector<DangerSample>& DangerTimeline::At(uint64_t frame) const {
    // Needs at least one recorded frame. With frames 100 to 102 captured, frame 105 gives min(5,
    // 2) = 2, the sample of 102.
    if (frame < _first) return _frames.front();
    uint64_t i = std::min<uint64_t>(frame - _first, _frames.size() - 1);
    return _frames[i];
}

bool DangerTimeline::Matches(uint64_t frame) const {
    if (_frames.empty() || frame < _first || frame > lastFrame()) return false;
    std::vector<DangerSample> live = Live();
    const std::vector<DangerSample>& recorded = At(frame);
    if (live.size() != recorded.size()) return false;
    for (size_t i = 0; i < live.size(); ++i) {
        const DangerSample& a = live[i];
        const DangerSample& b = recorded[i];
        // Compared exactly, with no tolerance, so even a tiny drift in a float ends the match.
        if (a.active != b.active || a.position.x != b.position.x || a.position.y != b.position.y ||
            a.rotation != b.rotation || a.scale.x != b.scale.x || a.scale.y != b.scale.y) {
            return false;
        }
    }
    return true;
}

bool DangerTimeline::Hits(uint64_t frame, Vec2 point, float radius) const {
    if (_frames.empty()) return false;
    const std::vector<DangerSample>& samples = At(frame);
    for (size_t i = 0; i < samples.size(); ++i) {
        const DangerSample& s = samples[i];
        if (!s.active) continue;
        const DangerShape& shape = _shapes[i];
        // Cheap rejection by squared distance before the exact outline test; reach 2, scale (1, 3)
        // and radius 0.5 give a bound of 6.5.
        float bound = shape.reach * std::max(s.scale.x, s.scale.y) + radius;
        Vec2 d = point - s.position;
        if (d.x * d.x + d.y * d.y > bound * bound) continue;
        if (DistanceTo(shape, s, point) < radius) return true;
    }
    return false;
}
