#pragma once

#include <functional>

namespace engine {

// The game going to the background (its window lost focus or was minimised) and coming back,
// as a phone game is told when the player leaves it. By default the game pauses (time scale
// 0) in the background and plays on when it comes back; a game that shows a pause screen sets
// `resumeOnReturn` off and opens it from a listener, so it comes back paused.
class AppState {
public:
    using Listener = std::function<void(bool inBackground)>;

    static bool inBackground() { return _background; }
    // Called by the platform backend (and by tests). Repeats of the same state do nothing.
    static void SetInBackground(bool background);

    static int AddListener(Listener listener);
    static void RemoveListener(int id);

    // Whether coming back sets the time scale the game had before it left.
    static inline bool resumeOnReturn = true;
    // Back to the foreground with the default return, as at start. Listeners stay: each belongs
    // to whoever added it (the game adds its own once), and whoever added it removes it.
    static void Reset();

private:
    static inline bool _background = false;
};

}  // namespace engine
