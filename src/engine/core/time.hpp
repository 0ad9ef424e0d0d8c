#pragma once

#include <cstdint>

namespace engine {

// Frame clock. Sampled once at the start of each frame and read by everything that frame, so
// all components and routines behave as if they ran at the same instant.
class Time {
public:
    // Game time: stands still at time scale 0. Kept in double so that waits of a tenth of a
    // second resume on the frame the player expects.
    static double time() { return _time; }
    static float deltaTime() { return _deltaTime; }
    // Real time: goes on whatever the time scale (popups, pause menu).
    static double unscaledTime() { return _unscaledTime; }
    static float unscaledDeltaTime() { return _unscaledDeltaTime; }
    static uint64_t frameCount() { return _frameCount; }

    static float timeScale() { return _timeScale; }
    static void SetTimeScale(float scale) { _timeScale = scale < 0.0f ? 0.0f : scale; }

    // Starts a new frame that lasted `realSeconds` of real time.
    static void BeginFrame(double realSeconds);
    // Back to frame 0, time 0, time scale 1 (tests, a new run).
    static void Reset();

private:
    static inline double _time = 0.0;
    static inline double _unscaledTime = 0.0;
    static inline float _deltaTime = 0.0f;
    static inline float _unscaledDeltaTime = 0.0f;
    static inline float _timeScale = 1.0f;
    static inline uint64_t _frameCount = 0;
};

}  // namespace engine
