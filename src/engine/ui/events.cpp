/*
 * Converts a pointer's window position to canvas and world space, and stores and runs the
 * callbacks an EventTrigger keeps for each event type.
 */
#include "engine/ui/events.hpp"

#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/canvas.hpp"

namespace engine {

Vec2 PointerEventData::canvasPosition() const {
    return Canvas::ScreenToCanvas(position);
}

Vec3 PointerEventData::worldPosition() const {
    Camera* cam = Camera::main();
    return cam ? cam->ScreenToWorldPoint(position) : Vec3{position.x, position.y, 0.0f};
}

void EventTrigger::Add(EventTriggerType type, Callback callback) {
    _entries.push_back({type, std::move(callback)});
}

void EventTrigger::Add(EventTriggerType type, std::function<void()> callback) {
    _entries.push_back({type, [cb = std::move(callback)](PointerEventData&) { cb(); }});
}

void EventTrigger::Run(EventTriggerType type, PointerEventData& e) {
    // Entries added by a callback run from the next event on.
    size_t n = _entries.size();
    for (size_t i = 0; i < n; ++i) {
        if (_entries[i].type != type) continue;
        // Run from a copy: a callback may call Add, which can reallocate _entries and destroy the
        // stored function while it is executing.
        Callback copy = _entries[i].callback;
        copy(e);
    }
}

}  // namespace engine
