#include "game/guards/rotate_around.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"

void RotateAround::Update() {
    if (_rotateSpeed == 0.0f) return;
    // Kept within one turn, so a fan turning for the whole level keeps its float precision.
    // fmod gives back any angle already within a turn as it is (its sign too): only the frame
    // that completes a turn pays for it.
    const float turned = transform().localRotation() + _rotateSpeed * engine::Time::deltaTime();
    const float angle = std::fabs(turned) < 360.0f ? turned : std::fmod(turned, 360.0f);
    transform().SetLocalRotation(angle);
}
