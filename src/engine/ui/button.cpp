#include "engine/ui/button.hpp"

#include "engine/core/game_object.hpp"
#include "engine/tween/opacity_group.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    UiSystem::Install();
}

// Both counts start above 0 once anything exists, so a fresh button always works it out.
inline bool Selectable::LiveAndTouchable() const {
    if (_touchableState == Component::stateGeneration + 1 &&
        _touchableGroups == OpacityGroup::changes + 1) {
        return _touchable;
    }
    return WorkOutTouchable();
}

bool Selectable::WorkOutTouchable() const {
    _touchable = isActiveAndEnabled() && UiSystem::IsInteractable(gameObject());
    _touchableState = Component::stateGeneration + 1;
    _touchableGroups = OpacityGroup::changes + 1;
    return _touchable;
}

bool Selectable::IsInteractable() const {
    return interactable && LiveAndTouchable();
}

void Selectable::ShowState() {
    if (!targetGraphic) return;
    targetGraphic->tint = !IsInteractable() ? disabledColor
                          : isPressed()     ? pressedColor
                                            : normalColor;
}

void Selectable::Update() {
    ShowState();
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (!IsInteractable()) return;
    _pressedBy = e.pointerId + 1;
    _inside = true;
    ShowState();
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (_pressedBy == e.pointerId + 1) _pressedBy = 0;
    ShowState();
}

void Selectable::OnPointerEnter(PointerEventData& e) {
    if (_pressedBy == e.pointerId + 1) _inside = true;
    ShowState();
}

void Selectable::OnPointerExit(PointerEventData& e) {
    if (_pressedBy == e.pointerId + 1) _inside = false;
    ShowState();
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

namespace {

bool InSubtree(const Transform* t, const Transform& root) {
    for (; t; t = t->parent())
        if (t == &root) return true;
    return false;
}

// Whether a finger at the middle of the object's picture would touch the object: a popup or
// anything else drawn over it that takes touches hides it from its keys too.
bool TouchableNow(const GameObject& object) {
    for (const UiSystem::Item& item : UiSystem::Collect()) {
        if (&item.graphic->gameObject() != &object) continue;
        Graphic* top = UiSystem::Raycast(item.toScreen.Apply(item.rect.center()));
        return top && InSubtree(&top->gameObject().transform(), object.transform());
    }
    return false;
}

}  // namespace

void KeyShortcut::Update() {
    for (const InputEvent& e : Input::Events()) {
        if (e.type != InputEvent::Type::KeyDown) continue;
        bool mine = false;
        for (Key k : keys) mine = mine || k == e.key;
        if (!mine) continue;
        auto* b = GetComponent<Button>();
        if (b && TouchableNow(gameObject())) b->Press();
        return;  // one press a frame, however many of its keys went down
    }
}

}  // namespace engine
