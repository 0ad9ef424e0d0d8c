#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

// Spins its object about its vertical axis at 100 degrees a second. On a UI element the turn
// shows as the element narrowing and widening (its rect transform's tilt); the object's own
// turn in the picture plane (z) is kept.
class Rotate : public engine::Component {
public:
    void Start() override;
    void Update() override;

private:
    void Apply();
    engine::Vec3 angle{};
};
