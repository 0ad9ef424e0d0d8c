#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

enum class Key : uint8_t {
    Unknown,
    Left,
    Right,
    Up,
    Down,
    W,
    A,
    S,
    D,
    Space,
    Enter,
    Escape,
    P,
    H,
    B,
    Tab,
    Count
};

struct InputEvent {
    enum class Type : uint8_t { KeyDown, KeyUp, PointerDown, PointerMove, PointerUp };
    Type type = Type::KeyDown;
    Key key = Key::Unknown;
    // Pointer position in pixels of the window, origin top-left.
    Vec2 position{};
    int pointer = 0;
};

// Input of the frame. The platform backend (or a replay) queues events at any time; each frame
// takes everything queued so far at its start, so every component of that frame sees the same
// events.
class Input {
public:
    static void Queue(const InputEvent& event);
    static void QueueKey(Key key, bool down);
    static void QueuePointer(InputEvent::Type type, Vec2 position, int pointer = 0);

    // This frame's events, in the order they happened.
    static const std::vector<InputEvent>& Events();
    static bool GetKey(Key key);

    // Size of the screen in pixels, for mapping pointers (set by the backend).
    static Vec2 screenSize() { return _screenSize; }
    static void SetScreenSize(Vec2 size) { _screenSize = size; }

    static void BeginFrame();
    static void Reset();

private:
    static inline Vec2 _screenSize{1080.0f, 1920.0f};
};

}  // namespace engine
