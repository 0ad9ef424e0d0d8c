/*
 * A switch stores its new state before telling its group, which turns the others off through the
 * same SetIsOn. Those calls pass false, so they do not enter the group again. The two sides hold
 * plain pointers to each other, and each one's OnDestroy unlinks the other.
 */
#include "engine/ui/toggle.hpp"

#include <algorithm>

#include "engine/ui/graphic.hpp"

namespace engine {

void Toggle::Start() {
    ShowOn();
}

void Toggle::OnDestroy() {
    if (_group) _group->Unregister(this);
    _group = nullptr;
}

void Toggle::ShowOn() {
    if (graphic) graphic->SetEnabled(_isOn);
    if (offGraphic) offGraphic->SetEnabled(!_isOn);
}

void Toggle::SetIsOn(bool on, bool notify) {
    if (on == _isOn) {
        // Graphics are refreshed even when the state stays the same.
        ShowOn();
        return;
    }
    _isOn = on;
    ShowOn();
    // Comes before the callback, so this switch's listeners run after the others were told to turn
    // off.
    if (on && _group) _group->TurnedOn(this);
    if (notify) onValueChanged.Invoke(on);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (_group == group) return;
    if (_group) _group->Unregister(this);
    _group = group;
    if (_group) {
        _group->Register(this);
        // A switch that joins while on turns the others off.
        if (_isOn) _group->TurnedOn(this);
    }
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    if (_isOn && _group && !_group->allowSwitchOff) return;
    SetIsOn(!_isOn);
}

void ToggleGroup::OnDestroy() {
    for (Toggle* t : _toggles) t->_group = nullptr;
    _toggles.clear();
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (Toggle* t : _toggles) {
        if (t->isOn()) return t;
    }
    return nullptr;
}

void ToggleGroup::Register(Toggle* t) {
    if (std::find(_toggles.begin(), _toggles.end(), t) == _toggles.end()) _toggles.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    _toggles.erase(std::remove(_toggles.begin(), _toggles.end(), t), _toggles.end());
}

void ToggleGroup::TurnedOn(Toggle* on) {
    // Goes by index because listeners run by SetIsOn may change _toggles, which could invalidate
    // an iterator.
    for (size_t i = 0; i < _toggles.size(); ++i) {
        if (_toggles[i] != on) _toggles[i]->SetIsOn(false);
    }
}

}  // namespace engine
