/*
 * Starts the fade and scale tweens of a popup and returns how many seconds the caller should wait.
 * Nothing here waits or destroys: the popup schedules its next step with the returned time, and
 * gets 0 when isAnim is off.
 */
#include "ui/popups/animation_popup.hpp"

#include "engine/core/game_object.hpp"
#include "engine/tween/opacity_group.hpp"
#include "engine/tween/tween.hpp"

namespace VelPlugins {

engine::OpacityGroup* AnimationPopup::Group() {
    if (!canvasGroup) canvasGroup = GetComponent<engine::OpacityGroup>();
    return canvasGroup;
}

float AnimationPopup::Show() {
    if (!isAnim) return 0.0f;
    engine::GameObject& self = gameObject();
    if (engine::OpacityGroup* group = Group()) {
        engine::Tween::Fade(*group, 1.0f, kShowSeconds).SetUnscaled();
    }
    // The settle starts 0.5 s later, when the object may be gone, so the callback holds a handle
    // and checks it.
    engine::Handle<engine::GameObject> handle(&self);
    engine::Tween::Scale(self, 1.1f, kShowSeconds).SetUnscaled().OnComplete([handle] {
        if (engine::GameObject* go = handle.Get()) {
            engine::Tween::Scale(*go, 1.0f, kSettleSeconds).SetUnscaled();
        }
    });
    // The 0.2 s settle is not counted: the popup counts as shown at 0.5 s while the scale still
    // runs back to 1.
    return kShowSeconds;
}

float AnimationPopup::Hiden() {
    if (!isAnim) return 0.0f;
    engine::GameObject& self = gameObject();
    if (engine::OpacityGroup* group = Group()) {
        engine::Tween::Fade(*group, 0.0f, kHideSeconds).SetUnscaled();
    }
    engine::Tween::Scale(self, 0.8f, kHideSeconds).SetUnscaled();
    return kHideSeconds;
}

}  // namespace VelPlugins
