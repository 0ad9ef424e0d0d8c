#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/collider_shape.hpp"

namespace engine {

// Every write to a collider's shape fields (offset, radius, size, points) is counted here, so the
// physics phase looks at the shapes of all colliders only in a frame that follows an edit.
class ShapeEdits {
public:
    static uint64_t count() { return _count; }
    static void Note() { ++_count; }

private:
    static inline uint64_t _count = 0;
};

// A shape field: reads as the value it holds (`float r = circle->radius;`, `.get()`), and is
// set by assignment, which is counted.
template <class T>
class ShapeField {
public:
    ShapeField() = default;
    ShapeField(const T& value) : _value(value) {}  // NOLINT(google-explicit-constructor)
    ShapeField(const ShapeField&) = default;
    ShapeField& operator=(const T& value) {
        _value = value;
        ShapeEdits::Note();
        return *this;
    }
    ShapeField& operator=(T&& value) {
        _value = std::move(value);
        ShapeEdits::Note();
        return *this;
    }
    ShapeField& operator=(const ShapeField& other) { return *this = other._value; }
    operator const T&() const { return _value; }  // NOLINT(google-explicit-constructor)
    const T& get() const { return _value; }

protected:
    T& edit() {
        ShapeEdits::Note();
        return _value;
    }

private:
    T _value{};
};

// A polygon's points: a shape field that also reads like the vector it holds. A point may be set
// in place (`points[0] = {1, 2};`) within the frame; a reference kept for later is not watched.
class ShapePoints : public ShapeField<std::vector<Vec2>> {
public:
    using ShapeField::ShapeField;
    using ShapeField::operator=;
    size_t size() const { return get().size(); }
    bool empty() const { return get().empty(); }
    const Vec2* data() const { return get().data(); }
    std::vector<Vec2>::const_iterator begin() const { return get().begin(); }
    std::vector<Vec2>::const_iterator end() const { return get().end(); }
    const Vec2& operator[](size_t i) const { return get()[i]; }
    Vec2& operator[](size_t i) { return edit()[i]; }
    void push_back(Vec2 p) { edit().push_back(p); }
    void clear() { edit().clear(); }
};

// A trigger area on a scene object. Every collider is a trigger: it never pushes anything, it
// only reports when it begins to touch another collider (Component::OnTriggerEnter, delivered
// to every enabled component of both objects during the frame's physics phase, once per touch).
//
// Placement: the collider follows its object's world position and rotation. The size, offset
// and points are scaled by the absolute value of the object's world scale on each axis, and an
// axis of scale 0 counts as 1: a mirrored (negative) or flattened (zero) axis changes how the
// object is drawn, never the size of its trigger area (nor the side its offset lies on). The
// object's own world position does follow mirrored parents.
//
// Polygons and boxes carry Box2D's skin of 0.01 units: they begin to touch that much early.
//
// A disabled collider, or one on an inactive object, touches nothing: disabling ends its
// contacts, and enabling it again over another collider is a new touch (a new enter). Two
// colliders on the same scene object never touch each other.
//
// Shapes and transforms are read at the start of each physics phase, so a change made during a
// frame shows in the next frame's contacts. While the time scale is 0 the physics phase stands
// still, as movement does: no contacts begin until time runs again.
class Collider : public Component {
public:
    ~Collider() override;

    // Always true: this engine has trigger colliders only.
    bool isTrigger() const { return true; }

    // Centre of the shape in the object's frame. Shape fields (this, and each shape's own)
    // may be set at any time; the change shows from the next physics phase.
    ShapeField<Vec2> offset{};

    // The point of this collider nearest to `worldPoint`, in world coordinates: the point itself
    // when it lies inside. Uses the object's current transform (not the one of the last physics
    // phase), and the shape whether or not the collider is enabled.
    Vec2 ClosestPoint(Vec2 worldPoint) const;
    // Whether `worldPoint` lies inside the collider (same reading of the transform).
    bool OverlapPoint(Vec2 worldPoint) const;
    // True while this collider and `other` touch (as of the last physics phase, and no longer
    // once either has been disabled since).
    bool IsTouching(const Collider& other) const;

    void OnEnable() final;
    void OnDisable() final;

    // The scale a collider takes from its object's world scale: the absolute value on each
    // axis, 0 taken as 1.
    static Vec2 ColliderScale(Vec3 worldScale) {
        auto axis = [](float s) { return s == 0.0f ? 1.0f : std::fabs(s); };
        return {axis(worldScale.x), axis(worldScale.y)};
    }

    // Physics bookkeeping, not for game code.
    // The shape's convex pieces for a collider scale of `scale`, rebuilt when the shape or the
    // scale changed since the last call (the version then goes up).
    const std::vector<ColliderPart>& PartsFor(Vec2 scale) const {
        if (_partsVersion == 0 || !(scale == _builtScale) || ShapeEdited()) RebuildParts(scale);
        return _parts;
    }
    uint32_t partsVersion() const { return _partsVersion; }
    // Whether the offset or a field of the shape differs from what the parts were last built
    // of. Only looked at when some collider's shape field was set since this one last asked.
    bool ShapeEdited() const {
        if (_seenEdits == ShapeEdits::count()) return false;
        if (FieldsDiffer()) return true;
        _seenEdits = ShapeEdits::count();
        return false;
    }
    struct PhysicsState {
        uint32_t slot = UINT32_MAX;       // the physics world's record of this collider
        uint32_t liveIndex = UINT32_MAX;  // place in the world's list of enabled colliders
    };
    PhysicsState physics;

protected:
    enum class Kind : uint8_t { Circle, Box, Polygon };
    explicit Collider(Kind kind);
    // The shape in the object's local frame, already scaled by `scale` (both axes > 0). Also
    // remembers the field values it was built from, for ShapeEdited.
    virtual void BuildParts(Vec2 scale, std::vector<ColliderPart>& out) const = 0;

private:
    void RebuildParts(Vec2 scale) const;
    // No virtual call: after an edit the physics phase asks it of every enabled collider.
    inline bool FieldsDiffer() const;

    Kind _kind;
    mutable std::vector<ColliderPart> _parts;
    mutable Vec2 _builtScale{};
    mutable Vec2 _builtOffset{};
    mutable uint32_t _partsVersion = 0;  // 0: never built
    mutable uint64_t _seenEdits = 0;     // the count of edits when the fields last matched
};

// A circle of `radius` around the offset point. The radius scales with the larger of the two
// absolute scale factors.
class CircleCollider final : public Collider {
public:
    CircleCollider() : Collider(Kind::Circle) {}
    explicit CircleCollider(float radius_, Vec2 offset_ = {});

    ShapeField<float> radius = 0.5f;  // negative counts as 0

protected:
    void BuildParts(Vec2 scale, std::vector<ColliderPart>& out) const override;

private:
    friend class Collider;
    mutable float _builtRadius = 0.0f;
};

// An axis-aligned (in the object's frame) box of `size` centred on the offset point.
class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(Kind::Box) {}
    explicit BoxCollider(Vec2 size_, Vec2 offset_ = {});

    ShapeField<Vec2> size = Vec2{1.0f, 1.0f};  // full width and height; the sign is ignored

protected:
    void BuildParts(Vec2 scale, std::vector<ColliderPart>& out) const override;

private:
    friend class Collider;
    mutable Vec2 _builtSize{};
};

// A closed polygon through `points` (object frame, shifted by the offset), in either winding.
// Concave outlines are split into convex pieces; a self-crossing outline is replaced by its
// convex hull; fewer than three distinct, non-collinear points give a collider that touches
// nothing (and a warning in the log).
class PolygonCollider final : public Collider {
public:
    PolygonCollider() : Collider(Kind::Polygon) {}
    explicit PolygonCollider(std::vector<Vec2> points_, Vec2 offset_ = {});

    ShapePoints points;

protected:
    void BuildParts(Vec2 scale, std::vector<ColliderPart>& out) const override;

private:
    friend class Collider;
    mutable std::vector<Vec2> _builtPoints;
    mutable std::vector<Vec2> _scratch;
};

// Fields are compared bit for bit: cheaper than number by number, and a field that compares
// unequal to itself (a NaN) is not rebuilt every frame for nothing. A zero that changed sign
// rebuilds the same parts.
inline bool Collider::FieldsDiffer() const {
    auto differ = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof(a)) != 0; };
    if (differ(offset.get(), _builtOffset)) return true;
    switch (_kind) {
        case Kind::Circle: {
            const auto* c = static_cast<const CircleCollider*>(this);
            return differ(c->radius.get(), c->_builtRadius);
        }
        case Kind::Box: {
            const auto* b = static_cast<const BoxCollider*>(this);
            return differ(b->size.get(), b->_builtSize);
        }
        case Kind::Polygon: {
            const auto* p = static_cast<const PolygonCollider*>(this);
            return p->points.size() != p->_builtPoints.size() ||
                   (!p->points.empty() &&
                    std::memcmp(p->points.data(), p->_builtPoints.data(),
                                p->points.size() * sizeof(Vec2)) != 0);
        }
    }
    return true;
}

}  // namespace engine
