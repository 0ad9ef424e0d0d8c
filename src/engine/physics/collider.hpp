#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

// A trigger collider. Every collider is a sensor that follows its object's world position and
// rotation; the size follows the absolute world scale (a negative scale mirrors the drawing,
// not the collider, and a zero scale on an axis counts as 1). When two enabled colliders begin
// to overlap, every component of both objects gets OnTriggerEnter with the other collider,
// once per touch. Disabling a collider (or its object) ends its contacts; enabling it again
// over an overlap is a new touch.
class Collider : public Component {
public:
    ~Collider() override;

    Vec2 offset{};

    // The point of this collider closest to `worldPoint` (the point itself when inside).
    Vec2 ClosestPoint(Vec2 worldPoint) const;
    // Whether `worldPoint` lies inside the collider.
    bool OverlapPoint(Vec2 worldPoint) const;

    void OnEnable() override;
    void OnDisable() override;

    // Engine side.
    void* body = nullptr;
    Vec2 builtScale{0.0f, 0.0f};
    virtual void BuildFixture(void* b2body, Vec2 scale) = 0;
    // Whether the shape's settings changed since its fixture was built (they may be set after
    // the collider was added).
    virtual bool ShapeChanged() const = 0;

protected:
    // Closest point and containment in the collider's own frame (unscaled shape already scaled).
    virtual Vec2 LocalClosest(Vec2 local, Vec2 scale, bool& inside) const = 0;
    Vec2 _builtOffset{};
};

class CircleCollider : public Collider {
public:
    float radius = 0.5f;
    void BuildFixture(void* b2body, Vec2 scale) override;
    bool ShapeChanged() const override { return radius != _builtRadius || offset != _builtOffset; }

protected:
    Vec2 LocalClosest(Vec2 local, Vec2 scale, bool& inside) const override;
    float _builtRadius = -1.0f;
};

class BoxCollider : public Collider {
public:
    Vec2 size{1.0f, 1.0f};
    void BuildFixture(void* b2body, Vec2 scale) override;
    bool ShapeChanged() const override { return size != _builtSize || offset != _builtOffset; }

protected:
    Vec2 LocalClosest(Vec2 local, Vec2 scale, bool& inside) const override;
    Vec2 _builtSize{-1.0f, -1.0f};
};

// A convex polygon of at most eight points, in order around the outline.
class PolygonCollider : public Collider {
public:
    std::vector<Vec2> points;
    void BuildFixture(void* b2body, Vec2 scale) override;
    bool ShapeChanged() const override { return points != _builtPoints || offset != _builtOffset; }

protected:
    Vec2 LocalClosest(Vec2 local, Vec2 scale, bool& inside) const override;
    std::vector<Vec2> _builtPoints;
};

class Physics {
public:
    // Frame phase Physics: colliders synced, overlaps found, enter callbacks delivered.
    static void Step();
    static size_t bodyCount();
};

}  // namespace engine
