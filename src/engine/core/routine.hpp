#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/platform/coroutine.hpp"

namespace engine {

class Component;

enum class WaitKind : uint8_t { None, Frame, GameTime, RealTime, Until, EndOfFrame };

// A timed routine: a C++20 coroutine that belongs to the component that started it and dies
// with it. Write routines as member functions or free functions taking their inputs by value,
// never as capturing lambdas (the captures die at the first suspension).
//
// Every wait resumes at the earliest on the next frame; a routine started inside another call
// runs at once, synchronously, up to its first wait.
class Routine {
public:
    struct promise_type {
        WaitKind kind = WaitKind::None;
        uint64_t suspendFrame = 0;
        double resumeAt = 0.0;
        const class WaitUntil* until = nullptr;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (_handle) _handle.destroy();
            _handle = std::exchange(o._handle, {});
        }
        return *this;
    }
    ~Routine() {
        if (_handle) _handle.destroy();
    }
    Handle Release() { return std::exchange(_handle, {}); }

private:
    Handle _handle;
};

namespace detail {
void Suspend(Routine::Handle h, WaitKind kind, double resumeAt = 0.0,
             const class WaitUntil* until = nullptr);
}

// Resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { detail::Suspend(h, WaitKind::Frame); }
    void await_resume() const noexcept {}
};

namespace detail {
// Suspends until `seconds` after now on the clock that `kind` names (game or real time).
void SuspendFor(Routine::Handle h, WaitKind kind, float seconds);
}  // namespace detail

// Wait seconds on one clock. Carries no per-routine state, so one object may be shared by any
// number of waiting routines (see WaitForCache).
template <WaitKind Clock>
class TimedWait {
public:
    explicit TimedWait(float seconds) : _seconds(seconds) {}
    float seconds() const { return _seconds; }

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { detail::SuspendFor(h, Clock, _seconds); }
    void await_resume() const noexcept {}

private:
    float _seconds;
};

// Wait seconds of game time: stands still while the time scale is 0.
using WaitForSeconds = TimedWait<WaitKind::GameTime>;
// Wait seconds of real time, whatever the time scale.
using WaitForSecondsRealtime = TimedWait<WaitKind::RealTime>;

// Wait until a condition holds, checked once per frame in the routine phase.
//
// The condition may capture only what is trivially copied and destroyed (pointers, `this`,
// numbers): g++ 12 destroys a temporary written inside a co_await expression twice, so a
// captured shared_ptr or string would be released twice. Capture a raw pointer to a local
// instead. The wait object itself holds no resource, so a double destruction is harmless.
class WaitUntil {
public:
    template <class F>
    explicit WaitUntil(F condition) {
        static_assert(std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>,
                      "capture only pointers or plain values (see above)");
        static_assert(sizeof(F) <= sizeof(_storage), "capture fewer values");
        std::memcpy(_storage, &condition, sizeof(F));
        _check = [](const void* storage) {
            return static_cast<bool>((*std::launder(reinterpret_cast<const F*>(storage)))());
        };
    }

    bool Check() const { return _check(_storage); }

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        detail::Suspend(h, WaitKind::Until, 0.0, this);
    }
    void await_resume() const noexcept {}

private:
    alignas(std::max_align_t) unsigned char _storage[32] = {};
    bool (*_check)(const void*) = nullptr;
};

// Resume after this frame has been drawn (screen capture).
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        detail::Suspend(h, WaitKind::EndOfFrame);
    }
    void await_resume() const noexcept {}
};

using RoutineId = uint32_t;

// The scheduler of every running routine. Components start and stop routines through their
// own operations; the frame loop calls the resume phases.
class Routines {
public:
    // Takes `routine` over for `owner` and runs it up to its first wait. Returns 0 when the
    // routine already finished synchronously.
    static RoutineId Start(Component* owner, Routine routine);
    static void Stop(RoutineId id);
    static void StopAll(const Component* owner);

    // Frame phase: resume every routine whose wait is over (all but end-of-frame waits).
    static void ResumeFrame();
    // Frame phase after drawing: resume end-of-frame waits.
    static void ResumeEndOfFrame();

    static bool IsRunning(RoutineId id);
    static size_t Count();
    // Drops every routine (tests, shutdown).
    static void Clear();
};

}  // namespace engine
