#pragma once

#include "engine/core/component.hpp"

// A button that shrinks to 0.85 while pressed and grows back to 1 when released, over 0.3
// seconds each way (real time, so it answers in a paused game too). It wires itself into the
// pointer event trigger on its object; the four operations are there to bind to other events.
class ClickAnimation : public engine::Component {
public:
    void Awake() override;
    void Start() override;

    void OnPointerDown();
    void OnPointerEnter();
    void OnPointerUp();
    void OnPointerExit();

private:
    void ScaleTo(float scale);
};
