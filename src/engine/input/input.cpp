#include "engine/input/input.hpp"

#include <array>

namespace engine {
namespace {

struct State {
    std::vector<InputEvent> queued;
    std::vector<InputEvent> current;
    std::array<bool, static_cast<size_t>(Key::Count)> down{};
    State() {
        queued.reserve(64);
        current.reserve(64);
    }
};

State& S() {
    static State s;
    return s;
}

}  // namespace

void Input::Queue(const InputEvent& event) {
    S().queued.push_back(event);
}

void Input::QueueKey(Key key, bool down) {
    InputEvent e;
    e.type = down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    e.key = key;
    Queue(e);
}

void Input::QueuePointer(InputEvent::Type type, Vec2 position, int pointer) {
    InputEvent e;
    e.type = type;
    e.position = position;
    e.pointer = pointer;
    Queue(e);
}

const std::vector<InputEvent>& Input::Events() {
    return S().current;
}

bool Input::GetKey(Key key) {
    return S().down[static_cast<size_t>(key)];
}

void Input::BeginFrame() {
    State& s = S();
    s.current.clear();
    s.current.swap(s.queued);
    for (const auto& e : s.current) {
        if (e.type == InputEvent::Type::KeyDown) s.down[static_cast<size_t>(e.key)] = true;
        if (e.type == InputEvent::Type::KeyUp) s.down[static_cast<size_t>(e.key)] = false;
    }
}

void Input::Reset() {
    State& s = S();
    s.queued.clear();
    s.current.clear();
    s.down.fill(false);
}

}  // namespace engine
