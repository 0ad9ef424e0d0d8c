#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

class Security;

// The skills from the keyboard: H starts the hammer and B the burn (as the HUD's buttons do).
// While a skill is aimed, a highlight stands on one target still standing and on the screen
// (the first, in list order, when aiming starts); Tab moves it to the next one, and Space or
// Enter strikes it as the pointer's hit does. Replays feed the same keys.
class SkillControls : public engine::Component {
public:
    // The picture the highlight draws; set by the scene (null: no highlight drawn).
    engine::Handle<engine::GameObject> highlight;

    void Update() override;

    // The target the highlight stands on (null when none).
    Security* highlighted() const;

private:
    // The next target still standing after the highlighted one, wrapping round (the first when
    // none is highlighted).
    void MoveHighlight();
    void PlaceHighlight();

    int _index = -1;
    bool _wasAiming = false;
};
