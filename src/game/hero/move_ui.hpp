#pragma once

#include "engine/core/component.hpp"

namespace engine {
class Image;
}

// The four direction buttons. Each press hands one axis to the hero; the release (or a finger
// sliding off) clears that axis. The two axes are independent, so two fingers on right and up
// walk diagonally. Which pointer event calls which operation is wired in the scene. A gamepad's
// left stick presses them too, in eight directions, while they are the control shown.
class MoveUI : public engine::Component {
public:
    engine::Image* btnLeft = nullptr;
    engine::Image* btnRight = nullptr;
    engine::Image* btnUp = nullptr;
    engine::Image* btnDown = nullptr;

    // Only the opaque part of each button's picture (alpha at least 0.5) takes touches.
    void Start() override;
    void OnEnable() override;
    void Update() override;

    virtual void ExitHorizontal();
    virtual void MoveRight();
    virtual void MoveLeft();
    virtual void MoveUp();
    virtual void MoveDown();
    virtual void ExitVertical();

private:
    // The side (-1, 0, +1) the stick holds down on each axis.
    int _stickHorizontal = 0;
    int _stickVertical = 0;
};
