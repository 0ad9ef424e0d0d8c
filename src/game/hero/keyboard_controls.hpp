#pragma once

#include "engine/core/component.hpp"

// Arrow keys and WASD steer the hero as the direction buttons do: a press sets that direction,
// its release clears it. Replays feed the same key events.
class KeyboardControls : public engine::Component {
public:
    void Update() override;

private:
    int _horizontal = 0;  // -1 left, 0 none, +1 right: the direction last pressed and held
    int _vertical = 0;
};
