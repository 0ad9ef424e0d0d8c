#include "engine/core/frame_pacer.hpp"

#include <thread>

namespace engine {

FramePacer::FramePacer(double hz, Sleeper sleeper) : _sleep(std::move(sleeper)) {
    if (hz > 0.0) {
        _period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
    }
    if (!_sleep) _sleep = [](Clock::time_point until) { std::this_thread::sleep_until(until); };
}

void FramePacer::Wait(Clock::time_point now) {
    if (_period <= Clock::duration::zero()) return;
    if (!_started) {
        _started = true;
        _due = now + _period;
    }
    if (now < _due) {
        _sleep(_due);
        _due += _period;
        return;
    }
    // Late (a long frame, or vsync already waited): the next frame is a period from now.
    _due = now + _period;
}

}  // namespace engine
