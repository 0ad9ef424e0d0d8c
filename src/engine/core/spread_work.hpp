#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

// Work made a piece a frame where one thread does everything (the browser): painting the map,
// readying its texture, drawing a screen's UI pictures for the first time, laying out glyphs,
// reading sounds. Each of those makes its pieces on its own; here they share one budget of
// main-thread time a frame, so that a frame that paints a band of the map does not also draw
// three UI pictures and read a sound. Off (the default: the desktop, which loads on threads,
// and headless runs), every piece may always go.
class SpreadWork {
public:
    // Main-thread time a frame gives to all of it. Once it is used up, what is left waits for a
    // later frame; a piece that starts within it may run over it.
    static constexpr double kBudgetMs = 8.0;

    static void SetOn(bool on);
    static bool on();
    // Whether a piece may start in this frame. Pieces that show at once (a screen's UI
    // pictures) go first: while one was left waiting in the last frame, the others wait (a
    // piece of the map is still made every frame, so it always comes).
    static bool HasTime(bool shows = false);
    // A piece that shows was left for a later frame for want of time.
    static void LeftWaiting();
    // Counts `ms` of this frame's main-thread time to it.
    static void Spent(double ms);
    // Time counted to this frame so far.
    static double SpentMs();

    // Times a piece and counts it when it ends (only while the budget is on: otherwise nothing
    // is counted, and the clock is not read).
    class Piece {
    public:
        Piece() : _timed(on()) {
            if (_timed) _began = std::chrono::steady_clock::now();
        }
        ~Piece() {
            if (!_timed) return;
            Spent(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                            _began)
                      .count());
        }
        Piece(const Piece&) = delete;
        Piece& operator=(const Piece&) = delete;

    private:
        bool _timed;
        std::chrono::steady_clock::time_point _began{};
    };
};

}  // namespace engine
