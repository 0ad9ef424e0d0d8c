#pragma once

#include <chrono>
#include <functional>

namespace engine {

// Keeps the desktop loop at a steady rate when the display does not: without vsync (or with a
// driver that ignores it) a frame would follow the last at once, burning a core for frames
// nobody sees. After each frame, Wait() sleeps until the next frame is due; a frame that ran
// late moves the schedule instead of bringing a burst of quick frames to catch up. With vsync
// honoured at the same rate the frame is already due and nothing is slept.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // How the pacer sleeps until a time point; tests give their own.
    using Sleeper = std::function<void(Clock::time_point)>;

    // `hz` frames a second; 0 or less turns pacing off.
    explicit FramePacer(double hz = 60.0, Sleeper sleeper = {});

    // Call once after each frame, with the time it ended.
    void Wait(Clock::time_point now = Clock::now());

    Clock::duration period() const { return _period; }

private:
    Clock::duration _period{};
    Clock::time_point _due{};
    bool _started = false;
    Sleeper _sleep;
};

}  // namespace engine
