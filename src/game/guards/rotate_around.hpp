#pragma once

#include "engine/core/component.hpp"

// Turns its object in the screen plane at `_rotateSpeed` degrees a second (negative: the other
// way), whatever the level's state: it stands still only at time scale 0 or speed 0.
class RotateAround : public engine::Component {
public:
    float _rotateSpeed = 0.0f;

    void Update() override;
};
