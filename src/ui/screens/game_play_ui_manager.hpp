#pragma once

#include <array>
#include <string>

#include "engine/core/component.hpp"
#include "engine/render/sprite_renderer.hpp"

// The in-level HUD. Until the screens come with their text, it shows the clock as a bar along
// the top wall that runs down with the seconds left (and turns red in the last 30 seconds).
class GamePlayUIManager : public engine::Component {
public:
    // The bar's renderer and its full width in world units; set by the scene.
    engine::SpriteRenderer* timeBar = nullptr;
    float timeBarWidth = 8.0f;

    // The two control layouts: [0] the joystick, [1] the direction buttons; set by the scene.
    std::array<engine::GameObject*, 2> controll{};

    void Start() override;

    // Shows the level clock ("04:00").
    void ShowTime(int timeInGame);
    // Shows the control layout the player chose (preference "controll", the buttons when none
    // is stored) and hides the other.
    void ChangeControll();
    // The hammer button: starts the hammer (UsedSkillHammer of the level controller).
    virtual void HammerSkill();
    // A struck fan outside the level scene ends the hammer through here: the tutorial's HUD
    // moves its tutorial on and ends the skill; this HUD does nothing.
    virtual void EndSkillHammer() {}

    const std::string& shownTime() const { return _shownTime; }
    int shownSeconds() const { return _shownSeconds; }

private:
    std::string _shownTime;
    int _shownSeconds = -1;
};
