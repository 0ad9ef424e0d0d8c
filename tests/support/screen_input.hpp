#pragma once

#include <string_view>

#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "ui/popups/singleton_popup.hpp"
#include "ui/widgets.hpp"

// Pressing what is on screen as a player does: a press and a release at an element's centre,
// in window pixels, handed out on the next frame.
namespace screen_input {

// The first object named `name` under `root` (depth first, active or not), or null.
inline engine::GameObject* FindIn(engine::GameObject& root, std::string_view name) {
    for (engine::Transform* child : root.transform().children()) {
        engine::GameObject& go = child->gameObject();
        if (go.name() == name) return &go;
        if (engine::GameObject* found = FindIn(go, name)) return found;
    }
    return nullptr;
}

// Queues a tap (down and up) at the centre of `object`.
inline void Tap(engine::GameObject& object) {
    const engine::Vec2 at = widgets::ScreenCentre(object);
    engine::Input::QueuePointer(engine::InputEvent::Type::PointerDown, at, 0);
    engine::Input::QueuePointer(engine::InputEvent::Type::PointerUp, at, 0);
}

// Taps the element named `name` of the live popup T; false when there is none.
template <class T>
bool TapIn(std::string_view name) {
    if (!T::Exists()) return false;
    engine::GameObject* target = FindIn(T::Instance()->gameObject(), name);
    if (!target) return false;
    Tap(*target);
    return true;
}

}  // namespace screen_input
