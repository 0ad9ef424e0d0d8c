#pragma once

#include <array>

namespace engine {
class GameObject;
}

// The level scene's two steering controls on the HUD canvas: [0] the joystick, [1] the
// direction buttons (the order of GamePlayUIManager::controll). Both start inactive. The
// tutorial's buttons are MoveUITutorial.
std::array<engine::GameObject*, 2> BuildMoveControls(engine::GameObject& canvas,
                                                     bool tutorial = false);
