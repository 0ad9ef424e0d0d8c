#pragma once

#include <string>

#include "engine/core/component.hpp"

// The in-level HUD. For now it shows the clock; the rest of the HUD comes with the screens.
class GamePlayUIManager : public engine::Component {
public:
    // Shows the level clock ("04:00").
    void ShowTime(int timeInGame);

    const std::string& shownTime() const { return _shownTime; }
    int shownSeconds() const { return _shownSeconds; }

private:
    std::string _shownTime;
    int _shownSeconds = -1;
};
