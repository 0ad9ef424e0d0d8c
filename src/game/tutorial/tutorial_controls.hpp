#pragma once

#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "game/hero/keyboard_controls.hpp"

// The tutorial's keys behave as its direction buttons: a press gives the direction to the hero
// and hides the hold hint; letting go of an axis stops the hero on it, releases whatever hold
// a step had set (play goes on) and shows the hint again. Without this a player on the
// keyboard could never leave a held step.
class KeyboardControlsTutorial : public KeyboardControls {
public:
    // The hint shown while no direction is held.
    engine::Handle<engine::GameObject> tmeshHold;

protected:
    void Pressed(bool horizontal) override;
    void Released(bool horizontal) override;
};

// What a released direction does in the tutorial, shared by the buttons and the keys.
void TutorialDirectionReleased(const char* by);
