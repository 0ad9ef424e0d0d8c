/*
 * Turns background changes into a pause of the time scale, then tells the listeners, which so see
 * the new state and scale already set.
 */
#include "engine/platform/app_state.hpp"

#include <vector>

#include "engine/core/time.hpp"

namespace engine {
namespace {

struct State {
    struct Entry {
        int id;
        AppState::Listener listener;
    };
    std::vector<Entry> listeners;
    int nextId = 0;
    float scaleBefore = 1.0f;
};

// Never destroyed, so it stays usable while other statics are torn down at exit.
State& S() {
    static auto* s = new State();
    return *s;
}

}  // namespace

void AppState::SetInBackground(bool background) {
    // Without this, a second background call would save the paused scale 0 over the game's own.
    if (background == _background) return;
    _background = background;
    State& s = S();
    if (background) {
        s.scaleBefore = Time::timeScale();
        Time::SetTimeScale(0.0f);
    } else if (resumeOnReturn) {
        Time::SetTimeScale(s.scaleBefore);
    }
    // A listener removed during this round is still called; one added waits for the next change.
    auto copy = s.listeners;  // a listener may remove itself
    for (auto& e : copy) e.listener(background);
}

int AppState::AddListener(Listener listener) {
    State& s = S();
    // Ids start at 1 and are not reused after removal, so 0 matches no listener.
    s.listeners.push_back({++s.nextId, std::move(listener)});
    return s.nextId;
}

void AppState::RemoveListener(int id) {
    auto& l = S().listeners;
    std::erase_if(l, [id](const State::Entry& e) { return e.id == id; });
}

void AppState::Reset() {
    _background = false;
    resumeOnReturn = true;
}

}  // namespace engine
