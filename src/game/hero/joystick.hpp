#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/events.hpp"

namespace engine {
class OpacityGroup;
class RectTransform;
}  // namespace engine

// The joystick's knob. A drag points the hero where the finger is from the base's centre, at
// full speed however far it goes (the knob stops at a third of the base's width). Lifting the
// finger keeps the hero walking toward where it lifted: the joystick keeps `move` for the
// whole play. The whole joystick (the knob's parent's parent) fades in on a press and out on
// a release. The arrow keys and WASD steer it too (as a drag would, and it keeps their last
// direction when they are let go). A gamepad's left stick is a finger on it: pushed out of its
// dead zone it presses, its deflection drags the knob that share of the knob's range, and back
// at rest it lifts the finger where the knob was.
class Joystick : public engine::Component {
public:
    engine::RectTransform* pad = nullptr;
    engine::OpacityGroup* canvasGroup = nullptr;
    engine::Vec3 move{};

    void OnEnable() override;
    void Update() override;

    void OnPointerDown(engine::PointerEventData& e);
    void OnDrag(engine::PointerEventData& e);
    void OnPointerUp(engine::PointerEventData& e);

private:
    void SteerByKeys();
    void SteerByStick();
    void Show();
    // A drag to `v` canvas units from the base's centre, and a release `d` world units from it.
    void DragTo(engine::Vec2 v);
    void ReleaseAt(engine::Vec3 d);
    engine::Vec2 _stick{};      // the stick's deflection as this joystick last followed it
    engine::Vec2 _stickKnob{};  // where the stick last put the knob (canvas units)
};

// The joystick's touch area: hands its presses, drags and releases to the joystick unchanged.
class CanvasJoystick : public engine::Component,
                       public engine::IPointerDownHandler,
                       public engine::IDragHandler,
                       public engine::IPointerUpHandler {
public:
    Joystick* joystick = nullptr;

    void OnPointerDown(engine::PointerEventData& e) override {
        if (joystick) joystick->OnPointerDown(e);
    }
    void OnDrag(engine::PointerEventData& e) override {
        if (joystick) joystick->OnDrag(e);
    }
    void OnPointerUp(engine::PointerEventData& e) override {
        if (joystick) joystick->OnPointerUp(e);
    }
};
