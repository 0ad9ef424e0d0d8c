#include "common/effects/rotate.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/rect_transform.hpp"

namespace {
constexpr float kDegreesPerSecond = 100.0f;
}

void Rotate::Start() {
    auto* rt = GetComponent<engine::RectTransform>();
    engine::Vec2 tilt = rt ? rt->tilt : engine::Vec2{};
    angle = {tilt.x, tilt.y, transform().localRotation()};
}

void Rotate::Update() {
    angle.y += engine::Time::deltaTime() * kDegreesPerSecond;
    // Kept within a turn so the float keeps its precision in a long session.
    if (angle.y >= 360.0f) angle.y -= 360.0f;
    Apply();
}

void Rotate::Apply() {
    if (auto* rt = GetComponent<engine::RectTransform>()) rt->tilt = {angle.x, angle.y};
    transform().SetLocalRotation(angle.z);
}
