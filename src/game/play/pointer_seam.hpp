#pragma once

#include "engine/core/math.hpp"

// The primary pointer (touch or left mouse button) as skill aiming reads it: held or not, and
// where, in window pixels. Read from this frame's input events, so every reader of a frame sees
// the same answer. A seam until the UI's pointer layer takes over.
class PointerSeam {
public:
    struct State {
        bool held = false;
        engine::Vec2 position{};
    };
    // The pointer after this frame's events.
    static const State& Current();
    static void Reset();
};
