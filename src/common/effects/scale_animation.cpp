/*
 * Steps an object's local scale back and forth between two bounds, with one shared Pulse serving
 * both component types.
 */
#include "common/effects/scale_animation.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"

namespace {

// One pulse step of `t`'s local scale.
void Pulse(engine::Transform& t, bool& isScaleOut, engine::Vec3 step, float maxX, float minX) {
    engine::Vec3 s = t.localScale();
    if (isScaleOut) {
        s += step;
        // The bound is tested on x alone and after the step, so the scale can pass it slightly
        // before the direction flips.
        if (s.x > maxX) isScaleOut = false;
    } else {
        s = s - step;
        if (s.x < minX) isScaleOut = true;
    }
    t.SetLocalScale(s);
}

}  // namespace

void ScaleImageAnimation::Update() {
    Pulse(transform(), isScaleOut, speed, maxSizeX, minSizeY);
}

void ScaleTextAnimation::Start() {
    speed = speed * engine::Time::deltaTime();
}

void ScaleTextAnimation::Update() {
    Pulse(transform(), isScaleOut, speed, maxSizeX, minSizeY);
}
