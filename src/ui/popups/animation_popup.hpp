#pragma once

#include "engine/core/component.hpp"

namespace engine {
class OpacityGroup;
}

namespace VelPlugins {

// The show and hide motion of a popup: a fade of its opacity group with a little grow and
// settle on showing, a fade and shrink on hiding. The tweens count real time, so a popup moves
// while the game is paused. A popup without this component cannot show or hide.
class AnimationPopup : public engine::Component {
public:
    static constexpr float kShowSeconds = 0.5f;
    static constexpr float kSettleSeconds = 0.2f;
    static constexpr float kHideSeconds = 0.5f;

    // Whether the popup animates at all (set per template).
    bool isAnim = true;
    // The opacity group of the popup's UI; looked up on the same object when first needed.
    engine::OpacityGroup* canvasGroup = nullptr;

    // Starts the show tweens; returns the seconds after which the popup counts as shown (0
    // when it does not animate).
    float Show();
    // Starts the hide tweens; returns the seconds after which the popup is gone.
    float Hiden();

private:
    engine::OpacityGroup* Group();
};

}  // namespace VelPlugins
