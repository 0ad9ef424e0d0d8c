#pragma once

#include <vector>

#include "engine/ui/button.hpp"

namespace engine {

class ToggleGroup;

// An on/off switch. A click flips it (in a group that allows no "all off", a click on the one
// that is on leaves it on). `graphic` is shown while on, `offGraphic` while off.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    Graphic* graphic = nullptr;
    Graphic* offGraphic = nullptr;
    Signal<bool> onValueChanged;

    void Start() override;
    void OnDestroy() override;

    bool isOn() const { return _isOn; }
    // Sets the state; runs onValueChanged when it changes and `notify` is set.
    void SetIsOn(bool on, bool notify = true);
    void SetGroup(ToggleGroup* group);
    ToggleGroup* group() const { return _group; }

    void OnPointerClick(PointerEventData& e) override;

private:
    friend class ToggleGroup;
    void ShowOn();
    bool _isOn = false;
    ToggleGroup* _group = nullptr;
};

// Switches of which at most one is on (exactly one unless `allowSwitchOff`).
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    void OnDestroy() override;
    // The switch that is on, or null.
    Toggle* ActiveToggle() const;
    const std::vector<Toggle*>& toggles() const { return _toggles; }

private:
    friend class Toggle;
    friend class ToggleGroupAccess;
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    void TurnedOn(Toggle* t);
    std::vector<Toggle*> _toggles;
};

}  // namespace engine
