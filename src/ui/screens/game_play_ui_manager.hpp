#pragma once

#include <array>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

class BoosterSave;

// One skill's panel on the HUD: the stock of free uses, the countdown to the next one, and
// the video icon once the stock is spent.
struct UIBooster {
    // The panel's overlay, shown while the stock is below 3.
    engine::GameObject* rawDark = nullptr;
    // The video icon, shown when the stock is 0.
    engine::Image* rawIconVideo = nullptr;
    // The number of free uses in stock.
    engine::Text* tmeshTotalVideo = nullptr;
    // "+1 FREE" over the seconds to the next free use, while the stock is 1 or 2.
    engine::Text* tmeshTime = nullptr;
};

// The heads-up display of the level: the clock, the coins taken, the level number, one button
// per skill with its stock, the pause button, and the choice of control layout.
class GamePlayUIManager : public engine::Component {
public:
    engine::Text* tmeshTime = nullptr;
    // [0] the hammer, [1] the burn.
    std::array<UIBooster, 2> uIBoosters{};
    // The two control layouts: [0] the joystick, [1] the direction buttons; set by the scene.
    std::array<engine::GameObject*, 2> controll{};
    // The coins taken out of the level's coins, and the level number.
    engine::Text* tmeshCoins = nullptr;
    engine::Text* tmeshLevel = nullptr;

    void Start() override;
    void Update() override;

    // Shows the level clock ("04:00").
    void ShowTime(int timeInGame);
    virtual void HammerSkill();
    void BurnSkill();
    // Shows the control layout the player chose (preference "controll", the buttons when none
    // is stored) and hides the other.
    void ChangeControll();
    // The pause button: the banner, then the pause popup. Pressed again (Escape) while the
    // pause popup shows, it resumes.
    void Setting();
    // A struck fan outside the level scene ends the hammer through here: the tutorial's HUD
    // moves its tutorial on and ends the skill; this HUD does nothing.
    virtual void EndSkillHammer() {}

    const std::string& shownTime() const { return _shownTime; }
    int shownSeconds() const { return _shownSeconds; }
    int shownCoins() const { return _shownCoins; }

    // The panel routine of one skill: reads its stock every half second of game time.
    engine::Routine IeBooster(int index);
    // The stock as the panel shows it.
    static void ShowBooster(UIBooster& panel, const BoosterSave& booster);

private:
    void WarmNextGlyphs(bool all);

    int _glyphsWarmed = 0;  // labels whose changing characters are laid out (WarmNextGlyphs)
    std::string _shownTime;
    int _shownSeconds = -1;
    int _shownCoins = -1;
    int _coinsInLevel = -1;
};
