#pragma once

#include "engine/core/component.hpp"

namespace engine {
class Image;
}

// The four direction buttons. Each press hands one axis to the hero; the release (or a finger
// sliding off) clears that axis. The two axes are independent, so two fingers on right and up
// walk diagonally. Which pointer event calls which operation is wired in the scene.
class MoveUI : public engine::Component {
public:
    engine::Image* btnLeft = nullptr;
    engine::Image* btnRight = nullptr;
    engine::Image* btnUp = nullptr;
    engine::Image* btnDown = nullptr;

    // Only the opaque part of each button's picture (alpha at least 0.5) takes touches.
    void Start() override;

    virtual void ExitHorizontal();
    virtual void MoveRight();
    virtual void MoveLeft();
    virtual void MoveUp();
    virtual void MoveDown();
    virtual void ExitVertical();
};
