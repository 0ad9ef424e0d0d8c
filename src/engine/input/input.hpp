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
    F11,
    Count
};

struct InputEvent {
    // StickMove: a gamepad's left stick moved. Scroll: a mouse wheel turned over `position`.
    enum class Type : uint8_t {
        KeyDown,
        KeyUp,
        PointerDown,
        PointerMove,
        PointerUp,
        StickMove,
        Scroll
    };
    Type type = Type::KeyDown;
    Key key = Key::Unknown;
    // Pointer position in pixels of the window, origin top-left.
    Vec2 position{};
    int pointer = 0;
    // StickMove: the stick's deflection, y up, at most 1 long, zero inside the dead zone (see
    // StickDeflection). Scroll: the wheel's turn in notches, x to the right, y away from the
    // player (which shows more of what is above in a list).
    Vec2 amount{};
};

// A stick's raw axes (SDL's -32768..32767, y down) as a deflection: zero while the stick is
// within kStickDeadZone of its centre (a stick at rest never sits exactly there), and outside
// it rescaled so that the edge of the dead zone is 0 and full travel is 1, the direction kept.
inline constexpr int kStickDeadZone = 8000;
Vec2 StickDeflection(int rawX, int rawY);

// Input of the frame. The platform backend (or a replay) queues events at any time; each frame
// takes everything queued so far at its start, so every component of that frame sees the same
// events.
class Input {
public:
    static void Queue(const InputEvent& event);
    static void QueueKey(Key key, bool down);
    static void QueuePointer(InputEvent::Type type, Vec2 position, int pointer = 0);
    static void QueueStick(Vec2 deflection);
    static void QueueScroll(Vec2 position, Vec2 notches);

    // This frame's events, in the order they happened.
    static const std::vector<InputEvent>& Events();
    static bool GetKey(Key key);
    // The left stick's deflection as of this frame's events (zero with no gamepad).
    static Vec2 Stick();

    // Pointers as of this frame's events: the mouse is pointer 0, fingers 1 and up. The
    // primary pointer is the mouse or, on a touch screen, the first finger down. Positions are
    // window pixels; Camera::ScreenToWorldPoint turns them into world coordinates, and
    // UiSystem::IsPointerOverUI tells whether the UI took the touch.
    static constexpr int kMaxPointers = 17;
    static bool PointerHeld(int pointer);
    static Vec2 PointerPosition(int pointer);
    // False when no pointer is down; else the primary pointer's position in `position`.
    static bool PrimaryPointer(Vec2* position = nullptr);

    // Size of the screen in pixels, for mapping pointers (set by the backend).
    static Vec2 screenSize() { return _screenSize; }
    static void SetScreenSize(Vec2 size) { _screenSize = size; }

    static void BeginFrame();
    static void Reset();

private:
    static inline Vec2 _screenSize{1080.0f, 1920.0f};
};

}  // namespace engine
