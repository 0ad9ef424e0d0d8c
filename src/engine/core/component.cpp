/*
 * Turns changes of a component's enabled, awake and active state into paired OnEnable and
 * OnDisable calls.
 */
#include "engine/core/component.hpp"

#include "engine/core/game_object.hpp"

namespace engine {

Component::~Component() {
    Routines::StopAll(this);
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    ++stateGeneration;
    RefreshEnabledState();
}

bool Component::isActiveAndEnabled() const {
    return _enabled && !_destroyed && _gameObject->activeInHierarchy();
}

void Component::RunAwake() {
    if (_awoken) return;
    _awoken = true;
    Awake();
    RefreshEnabledState();
}

void Component::RefreshEnabledState() {
    bool live = _awoken && isActiveAndEnabled();
    if (live == _liveState) return;
    // Stored before the hook runs, so a hook that calls SetEnabled compares against the new state
    // and gets the matching opposite call.
    _liveState = live;
    if (live) {
        OnEnable();
    } else {
        OnDisable();
    }
}

}  // namespace engine
