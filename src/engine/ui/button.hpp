#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/signal.hpp"

namespace engine {

class Graphic;

// Something that can be pressed: darkens its target graphic while pressed, greys it when not
// interactable. Not interactable also when an opacity group above it says so.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    bool interactable = true;
    // The graphic that shows the state (default: the graphic on this object).
    Graphic* targetGraphic = nullptr;
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color pressedColor{0.82f, 0.82f, 0.86f, 1.0f};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};

    void Awake() override;
    void Update() override;
    bool IsInteractable() const;
    bool isPressed() const { return _pressedBy != 0 && _inside; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

protected:
    void ShowState();

private:
    // isActiveAndEnabled and UiSystem::IsInteractable of this object, remembered for the state
    // it was worked out in (the first changes only with Component::stateGeneration, the second
    // with that or the groups): every frame shows the button's state, and both seldom change.
    bool LiveAndTouchable() const;
    bool WorkOutTouchable() const;

    int _pressedBy = 0;  // pointer id + 1 of the pointer holding it
    bool _inside = false;
    mutable bool _touchable = false;
    mutable uint64_t _touchableState = 0;
    mutable uint64_t _touchableGroups = 0;
};

// A button: a press and a release on it (the same pointer) runs `onClick`.
class Button : public Selectable, public IPointerClickHandler {
public:
    Signal<> onClick;
    void OnPointerClick(PointerEventData& e) override;
    // As if a player had clicked it (a key shortcut); nothing when not interactable.
    void Press();
};

// Keys that press the button on its object as a click would: Escape (and a gamepad's start)
// on the pause button. Only while the button is shown and could be touched.
class KeyShortcut : public Component {
public:
    std::vector<Key> keys{Key::Escape};
    void Update() override;
};

}  // namespace engine
