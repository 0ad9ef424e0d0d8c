/*
 * Keeps one direction in `move` and hands it to the hero every frame. Pointer drags, the gamepad
 * stick and the keys all write it; Update reads the stick first and the keys second, so held keys
 * win. A release does not clear it but stores the offset where the finger lifted, so the hero
 * walks on.
 */
#include "game/hero/joystick.hpp"

#include <spdlog/spdlog.h>

#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/opacity_group.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"

namespace {

// World units to canvas units, for the knob's offset during a drag.
constexpr float kCanvasUnitsPerWorldUnit = 100.0f;

engine::Vec3 PointerInWorld(const engine::PointerEventData& e) {
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->ScreenToWorldPoint(e.position) : engine::Vec3{};
}

}  // namespace

void Joystick::SteerByKeys() {
    using engine::Input;
    using engine::Key;
    // Opposite keys cancel out: Left and Right together give 1 - 1 = 0.
    float x = (Input::GetKey(Key::Right) || Input::GetKey(Key::D) ? 1.0f : 0.0f) -
              (Input::GetKey(Key::Left) || Input::GetKey(Key::A) ? 1.0f : 0.0f);
    float y = (Input::GetKey(Key::Up) || Input::GetKey(Key::W) ? 1.0f : 0.0f) -
              (Input::GetKey(Key::Down) || Input::GetKey(Key::S) ? 1.0f : 0.0f);
    // With no key held, `move` must stay untouched, or every frame would wipe the direction of a
    // drag or the stick.
    if (x == 0.0f && y == 0.0f) return;
    move = {x, y, 0.0f};
    if (auto* knob = GetComponent<engine::RectTransform>(); knob && pad) {
        engine::Vec2 v{x, y};
        // Puts the knob on its rim. With a base 300 wide the range is 100, so {1, 1} lands near
        // {70.7, 70.7}; the return above rules out a zero length.
        knob->SetAnchoredPosition(v * (pad->size().x / 3.0f / v.Length()));
    }
}

void Joystick::SteerByStick() {
    const engine::Vec2 stick = engine::Input::Stick();
    // An unchanged stick is ignored, so one at rest does not fight a finger on the knob.
    if (stick == _stick) return;
    const bool held = _stick != engine::Vec2{};
    _stick = stick;
    if (stick == engine::Vec2{}) {
        // The finger lifts on the knob, as one that dragged it there would.
        engine::Vec2 d = _stickKnob * (1.0f / kCanvasUnitsPerWorldUnit);
        ReleaseAt({d.x, d.y, 0.0f});
        return;
    }
    // Fades in only on leaving rest, not on each change of deflection.
    if (!held) Show();
    if (!pad) return;
    _stickKnob = stick * (pad->size().x / 3.0f);
    DragTo(_stickKnob);
}

void Joystick::OnEnable() {
    // A stick held while the joystick was hidden presses it on its first frame shown.
    _stick = {};
}

void Joystick::Update() {
    SteerByStick();
    SteerByKeys();
    GamePlayManager* gm = GamePlayManager::Instance();
    if (gm && gm->mainHero) gm->mainHero->MoveWithJoystick(move);
}

void Joystick::OnPointerDown(engine::PointerEventData&) {
    Show();
}

void Joystick::Show() {
    if (!canvasGroup) {
        engine::Transform* parent = transform().parent();
        engine::Transform* whole = parent ? parent->parent() : nullptr;
        if (whole) canvasGroup = whole->gameObject().GetComponent<engine::OpacityGroup>();
    }
    if (!canvasGroup) return;
    // Ends a fade-out still running from the last release, which would otherwise pull the opacity
    // down against this fade.
    engine::Tween::Kill(canvasGroup->gameObject());
    engine::Tween::Fade(*canvasGroup, 1.0f, 0.1f);
}

void Joystick::OnDrag(engine::PointerEventData& e) {
    if (!pad) return;
    engine::Vec3 d = PointerInWorld(e) - pad->WorldPosition();
    DragTo(d.xy() * kCanvasUnitsPerWorldUnit);
}

void Joystick::DragTo(engine::Vec2 v) {
    if (!pad) return;
    float range = pad->size().x / 3.0f;
    float len = v.Length();
    // Shortens the offset but keeps its direction: a length of 250 with a range of 100 is scaled
    // by 0.4.
    if (len > range && len > 0.0f) v = v * (range / len);
    move = {v.x, v.y, 0.0f};
    auto* knob = GetComponent<engine::RectTransform>();
    if (knob) knob->SetAnchoredPosition(v);
}

void Joystick::OnPointerUp(engine::PointerEventData& e) {
    if (!pad) return;
    ReleaseAt(PointerInWorld(e) - pad->WorldPosition());
}

void Joystick::ReleaseAt(engine::Vec3 d) {
    move = d;
    spdlog::debug("joystick released at ({}, {}, {})", d.x, d.y, d.z);
    transform().SetLocalPosition(d);
    if (canvasGroup) engine::Tween::Fade(*canvasGroup, 0.0f, 0.5f);
}
