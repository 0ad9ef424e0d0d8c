#pragma once

#include <functional>
#include <vector>

namespace engine {

// The phases of one frame, in the order they run.
enum class Phase {
    Events,      // platform events: window, keyboard, touches, mouse polled into Input
    Pointer,     // this frame's input events handed out (pointer events to UI)
    Physics,     // trigger contacts: transforms synced, overlaps found, enter callbacks
    Update,      // start hooks (once), then per-frame updates
    Routines,    // routines resumed
    Animate,     // tweens and skeletal animations advanced
    Render,      // drawing (nothing under the null backend)
    EndOfFrame,  // end-of-frame routines (screen capture)
    Flush,       // deferred destruction, then a requested scene load
    Shutdown,    // not part of a frame: run by Engine::Shutdown, after every object is gone
    Count
};

// The frame loop. Subsystems (physics, tweens, rendering, input) hook themselves into their
// phase once; the core phases (updates, routines, flush) are built in.
class Engine {
public:
    using Hook = std::function<void()>;

    // Adds `hook` to `phase`, after the core work of that phase. Returns an id for RemoveHook.
    static int AddHook(Phase phase, Hook hook);
    static void RemoveHook(int id);

    // Runs one frame that lasted `realSeconds` (the fixed frame time in tests and replays, the
    // measured one in the window).
    static void Step(double realSeconds);

    // Destroys every object, drops every routine and resets the clock (tests, shutdown).
    static void Shutdown();

    static bool quitRequested();
    // The window's close (or the platform) asks to quit. When a quit handler is set and takes
    // the request (returns true), the game answers it itself, for example by asking the player
    // first; otherwise the loop ends after this frame.
    static void RequestQuit();
    // Ends the loop after this frame, whatever the handler says (the player confirmed).
    static void QuitNow();
    // Null: every request quits.
    static void SetQuitHandler(std::function<bool()> handler);
};

}  // namespace engine
