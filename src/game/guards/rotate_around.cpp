#include "game/guards/rotate_around.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"

void RotateAround::Update() {
    if (_rotateSpeed == 0.0f) return;
    // Kept within one turn, so a fan turning for the whole level keeps its float precision.
    const float angle =
        std::fmod(transform().localRotation() + _rotateSpeed * engine::Time::deltaTime(), 360.0f);
    transform().SetLocalRotation(angle);
}
