#pragma once

#include <string>
#include <string_view>

namespace engine {

// How long the player waits at start, part by part: the program marks each milestone as it
// passes it (the window is open, the first scene is built, the first frame is shown...), and the
// log gets one line with the gaps between them. Times are wall-clock milliseconds from the
// program's start (its static initialisation, just before main), so they never enter the event
// trace, which must come out the same on every run.
class StartupClock {
public:
    // Milliseconds since the program started.
    static double SinceStart();
    // Records `milestone` at the time now; the first mark of a name counts, later ones are
    // ignored, so a milestone passed in a loop can be marked every time round.
    static void Mark(std::string_view milestone);
    // Whether `milestone` has been marked, and when (ms since start; -1 when not).
    static bool Marked(std::string_view milestone);
    static double At(std::string_view milestone);
    // "window 182.1 ms, scene 4.2 ms, first frame 61.0 ms": each milestone in the order marked,
    // with the time since the one before it.
    static std::string Summary();
    // Forgets every mark (for tests).
    static void Reset();
};

}  // namespace engine
