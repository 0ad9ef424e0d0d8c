/*
 * Folds each frame's input events into one lasting record of the primary pointer. The first call
 * to Current in a frame applies the events; later calls in that frame return the same record
 * untouched. The position outlives a release, and Reset, also run at engine shutdown, clears
 * everything.
 */
#include "game/play/pointer_seam.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"

namespace {

struct Tracker {
    PointerSeam::State state;
    uint64_t frame = 0;
    // Tells "never read" from "read on frame 0", which `frame` alone could not.
    bool seen = false;
};

Tracker& T() {
    static Tracker t;
    return t;
}

}  // namespace

const PointerSeam::State& PointerSeam::Current() {
    // A run of the engine that ends takes the pointer's state with it.
    static const int forgetOnShutdown = engine::Engine::AddHook(engine::Phase::Shutdown, Reset);
    (void)forgetOnShutdown;
    Tracker& t = T();
    const uint64_t frame = engine::Time::frameCount();
    if (t.seen && t.frame == frame) return t.state;
    t.seen = true;
    t.frame = frame;
    for (const engine::InputEvent& e : engine::Input::Events()) {
        // Other fingers are ignored, so a second touch neither moves nor releases the first.
        if (e.pointer != 0) continue;
        switch (e.type) {
            case engine::InputEvent::Type::PointerDown:
                t.state.held = true;
                t.state.position = e.position;
                break;
            case engine::InputEvent::Type::PointerMove:
                t.state.position = e.position;
                break;
            case engine::InputEvent::Type::PointerUp:
                t.state.held = false;
                t.state.position = e.position;
                break;
            default:
                break;
        }
    }
    return t.state;
}

void PointerSeam::Reset() {
    T() = Tracker{};
}
