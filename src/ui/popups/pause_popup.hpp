#pragma once

#include <array>

#include "ui/popups/singleton_popup.hpp"

namespace engine {
class Toggle;
}

namespace VelPlugins {

// Stops the level (time scale 0) and offers the player's settings: sound effects, music and
// the control layout, each kept in the preference store; plus home, resume and rate.
class PausePopup : public SingletonPopup<PausePopup> {
public:
    engine::Toggle* toggleSound = nullptr;
    engine::Toggle* toggleMusic = nullptr;
    // One switch per control mode: [0] the joystick (its object named "ToggleJoystick"),
    // [1] the direction buttons.
    std::array<engine::Toggle*, 2> toggleControll{};

    void Show();
    // Loads the switches from the preferences (the copy's scene start, after Show).
    void Start() override;
    void ShowToggleControll();
    void TurnSound();
    void TurnMusic();
    void ChangeControll(engine::Toggle* t);
    void Home();
    void Resume();
    void Rate();
    const char* PopupName() const override { return "pause"; }
};

// Asks before quitting from the home screen (the window's close, or Escape).
class QuitPopup : public SingletonPopup<QuitPopup> {
public:
    void Show() { BasePopup::Show({}, true, {}); }
    void Quit();
    void Stay() { Hide(); }
    const char* PopupName() const override { return "quit"; }
};

}  // namespace VelPlugins
