#include "common/effects/click_animation.hpp"

#include "engine/core/game_object.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/events.hpp"

namespace {
constexpr float kPressed = 0.85f;
constexpr float kSeconds = 0.3f;
}  // namespace

void ClickAnimation::Awake() {
    // The trigger it needs comes with it.
    if (!GetComponent<engine::EventTrigger>()) gameObject().AddComponent<engine::EventTrigger>();
}

void ClickAnimation::Start() {
    auto* trigger = GetComponent<engine::EventTrigger>();
    trigger->Add(engine::EventTriggerType::PointerDown, [this] { ScaleTo(kPressed); });
    trigger->Add(engine::EventTriggerType::PointerUp, [this] { ScaleTo(1.0f); });
}

void ClickAnimation::ScaleTo(float scale) {
    // A later tween of the scale writes after an earlier one, so a quick release takes over
    // from where the shrinking got to.
    engine::Tween::Scale(gameObject(), scale, kSeconds).SetUnscaled();
}

void ClickAnimation::OnPointerDown() {
    ScaleTo(kPressed);
}

void ClickAnimation::OnPointerEnter() {
    ScaleTo(kPressed);
}

void ClickAnimation::OnPointerUp() {
    ScaleTo(1.0f);
}

void ClickAnimation::OnPointerExit() {
    ScaleTo(1.0f);
}
