/*
 * Moves the real and game clocks on by one frame; at scale 0.5, a frame of 0.02 s adds 0.02 to the
 * first and 0.01 to the second.
 */
#include "engine/core/time.hpp"

namespace engine {

void Time::BeginFrame(double realSeconds) {
    if (realSeconds < 0.0) realSeconds = 0.0;
    _frameCount += 1;
    _unscaledDeltaTime = static_cast<float>(realSeconds);
    _unscaledTime += realSeconds;
    double scaled = realSeconds * static_cast<double>(_timeScale);
    _deltaTime = static_cast<float>(scaled);
    _time += scaled;
}

void Time::Reset() {
    _time = 0.0;
    _unscaledTime = 0.0;
    _deltaTime = 0.0f;
    _unscaledDeltaTime = 0.0f;
    _timeScale = 1.0f;
    _frameCount = 0;
}

}  // namespace engine
