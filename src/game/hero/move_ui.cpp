/*
 * Steers the hero from the direction buttons and the gamepad stick, both through the same virtual
 * operations, so an override sees either source. Update reduces the stick to a side per axis and
 * calls an operation only when that side changes, so a resting stick does not cancel a button held
 * by a finger.
 */
#include "game/hero/move_ui.hpp"

#include <cmath>

#include "engine/input/input.hpp"
#include "engine/ui/image.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"

namespace {

Hero* MainHero() {
    GamePlayManager* gm = GamePlayManager::Instance();
    return gm ? gm->mainHero : nullptr;
}

}  // namespace

void MoveUI::Start() {
    for (engine::Image* b : {btnLeft, btnRight, btnUp, btnDown}) {
        if (b) b->alphaHitTestMinimumThreshold = 0.5f;
    }
}

void MoveUI::OnEnable() {
    // Forgetting the sides makes a stick still held count as a new press on the next Update.
    _stickHorizontal = _stickVertical = 0;
}

void MoveUI::Update() {
    // Eight equal sectors: an axis is pressed when the stick points within 67.5 degrees of it.
    constexpr float kSinOfHalfSector = 0.38268343f;  // sin 22.5 degrees
    const engine::Vec2 stick = engine::Input::Stick();
    const float length = stick.Length();
    auto side = [&](float along) {
        // For {0.9, 0.3} the threshold is about 0.363, so only x is pressed; for {0.6, 0.6} it is
        // about 0.325 and both are.
        if (length == 0.0f || std::fabs(along) <= kSinOfHalfSector * length) return 0;
        return along > 0.0f ? 1 : -1;
    };
    const int h = side(stick.x);
    const int v = side(stick.y);
    if (h != _stickHorizontal) {
        _stickHorizontal = h;
        if (h == 0) ExitHorizontal();
        if (h > 0) MoveRight();
        if (h < 0) MoveLeft();
    }
    if (v != _stickVertical) {
        _stickVertical = v;
        if (v == 0) ExitVertical();
        if (v > 0) MoveUp();
        if (v < 0) MoveDown();
    }
}

void MoveUI::ExitHorizontal() {
    if (Hero* h = MainHero()) h->SetSpeedHorizontal({0.0f, 0.0f});
}

void MoveUI::MoveRight() {
    if (Hero* h = MainHero()) h->SetSpeedHorizontal({1.0f, 0.0f});
}

void MoveUI::MoveLeft() {
    if (Hero* h = MainHero()) h->SetSpeedHorizontal({-1.0f, 0.0f});
}

void MoveUI::MoveUp() {
    if (Hero* h = MainHero()) h->SetSpeedVertical({0.0f, 1.0f});
}

void MoveUI::MoveDown() {
    if (Hero* h = MainHero()) h->SetSpeedVertical({0.0f, -1.0f});
}

void MoveUI::ExitVertical() {
    if (Hero* h = MainHero()) h->SetSpeedVertical({0.0f, 0.0f});
}
