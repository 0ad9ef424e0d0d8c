/*
 * Collects input events in a queue and turns them, once a frame, into a list of events and a
 * lasting picture of what is held. The queuing calls only append; nothing a reader sees changes
 * until BeginFrame swaps the queue in and replays it in order over the key, stick and pointer
 * state. Held state carries over from frame to frame, while the event list lasts for one. Nothing
 * here locks, so queuing and reading have to happen on one thread.
 */
#include "engine/input/input.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

struct State {
    std::vector<InputEvent> queued;
    std::vector<InputEvent> current;
    std::array<bool, static_cast<size_t>(Key::Count)> down{};
    std::array<bool, Input::kMaxPointers> pointerDown{};
    std::array<Vec2, Input::kMaxPointers> pointerAt{};
    // The value of downCount at the pointer's latest press: an order number, not a time. Lower
    // means pressed earlier.
    std::array<uint64_t, Input::kMaxPointers> pointerSince{};
    uint64_t downCount = 0;
    Vec2 stick{};
    State() {
        queued.reserve(64);
        current.reserve(64);
    }
};

// Made with the first use and never destroyed. A plain pointer, not a function's static: every
// script that looks at this frame's input asks for it, several times a frame.
State* g_state = nullptr;
State& MakeState() {
    g_state = new State();
    return *g_state;
}
inline State& S() {
    return g_state ? *g_state : MakeState();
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

void Input::QueueStick(Vec2 deflection) {
    InputEvent e;
    e.type = InputEvent::Type::StickMove;
    e.amount = deflection;
    Queue(e);
}

void Input::QueueScroll(Vec2 position, Vec2 notches) {
    InputEvent e;
    e.type = InputEvent::Type::Scroll;
    e.position = position;
    e.amount = notches;
    Queue(e);
}

Vec2 StickDeflection(int rawX, int rawY) {
    constexpr float kFull = 32767.0f;
    // The raw y axis points down and the deflection's points up, hence the sign.
    const Vec2 raw{static_cast<float>(rawX), -static_cast<float>(rawY)};
    const float length = raw.Length();
    if (length <= static_cast<float>(kStickDeadZone)) return {};
    // The length is rescaled, not each axis, so the direction survives. With rawX 20000 and rawY 0
    // this is 12000 / 24767, about 0.48. A stick pushed into a corner can be longer than 32767,
    // which the min caps at 1.
    const float scaled = std::min(1.0f, (length - static_cast<float>(kStickDeadZone)) /
                                            (kFull - static_cast<float>(kStickDeadZone)));
    return raw * (scaled / length);
}

const std::vector<InputEvent>& Input::Events() {
    return S().current;
}

bool Input::GetKey(Key key) {
    return S().down[static_cast<size_t>(key)];
}

Vec2 Input::Stick() {
    return S().stick;
}

void Input::BeginFrame() {
    State& s = S();
    s.current.clear();
    // The clear has to come first: the swap then hands the queue an empty vector that keeps its
    // capacity, where otherwise last frame's events would be queued again.
    s.current.swap(s.queued);
    // A key pressed and released within one frame ends up not held, so GetKey misses it, though
    // Events still lists both.
    for (const auto& e : s.current) {
        if (e.type == InputEvent::Type::KeyDown) s.down[static_cast<size_t>(e.key)] = true;
        if (e.type == InputEvent::Type::KeyUp) s.down[static_cast<size_t>(e.key)] = false;
        if (e.type == InputEvent::Type::StickMove) s.stick = e.amount;
        if (e.type == InputEvent::Type::StickMove || e.type == InputEvent::Type::Scroll) continue;
        // An event with a pointer number out of range changes no state but stays in the event
        // list.
        if (e.pointer < 0 || e.pointer >= kMaxPointers) continue;
        auto p = static_cast<size_t>(e.pointer);
        switch (e.type) {
            case InputEvent::Type::PointerDown:
                s.pointerDown[p] = true;
                s.pointerSince[p] = ++s.downCount;
                s.pointerAt[p] = e.position;
                break;
            case InputEvent::Type::PointerMove:
                s.pointerAt[p] = e.position;
                break;
            case InputEvent::Type::PointerUp:
                s.pointerDown[p] = false;
                s.pointerAt[p] = e.position;
                break;
            default:
                break;
        }
    }
}

bool Input::PointerHeld(int pointer) {
    return pointer >= 0 && pointer < kMaxPointers && S().pointerDown[static_cast<size_t>(pointer)];
}

Vec2 Input::PointerPosition(int pointer) {
    if (pointer < 0 || pointer >= kMaxPointers) return {};
    return S().pointerAt[static_cast<size_t>(pointer)];
}

bool Input::PrimaryPointer(Vec2* position) {
    State& s = S();
    int best = -1;
    // Picks the earliest press among pointers still down. If finger 2 lands before finger 1,
    // finger 2 is primary; once it lifts, finger 1 takes over.
    for (int p = 0; p < kMaxPointers; ++p) {
        if (!s.pointerDown[static_cast<size_t>(p)]) continue;
        if (best < 0 ||
            s.pointerSince[static_cast<size_t>(p)] < s.pointerSince[static_cast<size_t>(best)])
            best = p;
    }
    if (best < 0) return false;
    if (position) *position = s.pointerAt[static_cast<size_t>(best)];
    return true;
}

void Input::Reset() {
    State& s = S();
    // The order numbers may stay, since they are compared only between held pointers and each
    // press writes a new one.
    s.pointerDown.fill(false);
    s.queued.clear();
    s.current.clear();
    s.down.fill(false);
    s.stick = {};
}

}  // namespace engine
