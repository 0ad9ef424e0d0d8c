#pragma once

#include "engine/core/component.hpp"

// Arrow keys and WASD steer the hero as the direction buttons do: a press sets that direction,
// its release clears it. With both keys of an axis held, the one pressed last wins, and
// releasing it hands the axis back to the other. Replays feed the same key events.
class KeyboardControls : public engine::Component {
public:
    void Update() override;

protected:
    // After the hero was given a direction on an axis by a key press, and after the last key
    // of an axis was let go (the axis stopped), as the direction buttons' press and release.
    virtual void Pressed(bool horizontal) { (void)horizontal; }
    virtual void Released(bool horizontal) { (void)horizontal; }

private:
    // Per axis: which of its two keys are held (bit 0 the negative side, bit 1 the positive),
    // and the side now steering (-1, 0 or +1).
    struct Axis {
        unsigned held = 0;
        int steering = 0;
        // The side to steer after `side` was pressed (down) or released.
        int Change(int side, bool down);
    };
    Axis _horizontal;
    Axis _vertical;
};
