#pragma once

#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "game/hero/keyboard_controls.hpp"
#include "game/hero/move_ui.hpp"

namespace engine {
class Text;
}

// The tutorial's direction buttons: a press gives the direction to the hero and hides the hold
// hint; a release stops the hero on that axis, lets play go on when a step held it, and shows
// the hint again. After a step holds play, the first press does not move the hero (it only
// moves while play goes on): play resumes at its release.
class MoveUITutorial : public MoveUI {
public:
    // The hint shown while no direction button is held.
    engine::Text* tmeshHold = nullptr;

    void ExitHorizontal() override;
    void MoveRight() override;
    void MoveLeft() override;
    void MoveUp() override;
    void MoveDown() override;
    void ExitVertical() override;

private:
    void ShowHint(bool shown);
};

// The tutorial's keys behave as its direction buttons: a press gives the direction to the hero
// and hides the hold hint; letting go of an axis stops the hero on it, releases whatever hold
// a step had set (play goes on) and shows the hint again. Without this a player on the
// keyboard could never leave a held step.
class KeyboardControlsTutorial : public KeyboardControls {
public:
    // The hint shown while no direction is held.
    engine::Text* tmeshHold = nullptr;

protected:
    void Pressed(bool horizontal) override;
    void Released(bool horizontal) override;
};

// What a released direction does in the tutorial, shared by the buttons and the keys: a play
// held by a step (Stop or StopBySkill) goes on. A release while the hero is dying or after the
// level ended changes nothing, so play never restarts under the result.
void TutorialDirectionReleased(const char* by);
