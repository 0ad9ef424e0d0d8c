/*
 * Turns the frame's key presses and releases into hero speeds, one axis at a time. AxisOf maps a
 * key to a side, Axis::Change decides which side now steers, and Update passes the result on.
 * Events are handled in order, so a press and a release within one frame both take effect.
 */
#include "game/hero/keyboard_controls.hpp"

#include "engine/input/input.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"

namespace {

// -1/+1 on the axis a key steers, 0 for other keys.
void AxisOf(engine::Key key, int& horizontal, int& vertical) {
    using engine::Key;
    horizontal = (key == Key::Left || key == Key::A)    ? -1
                 : (key == Key::Right || key == Key::D) ? 1
                                                        : 0;
    vertical = (key == Key::Down || key == Key::S) ? -1 : (key == Key::Up || key == Key::W) ? 1 : 0;
}

unsigned Bit(int side) {
    return side < 0 ? 1u : 2u;
}

}  // namespace

// With Left held, pressing Right steers +1; releasing Right finds the left bit still set and
// returns -1. Releasing a side that is not steering clears its bit and leaves the direction alone.
int KeyboardControls::Axis::Change(int side, bool down) {
    if (down) {
        held |= Bit(side);
        steering = side;
    } else {
        held &= ~Bit(side);
        if (steering == side) steering = (held & Bit(-side)) ? -side : 0;
    }
    return steering;
}

void KeyboardControls::Update() {
    GamePlayManager* gm = GamePlayManager::Instance();
    Hero* hero = gm ? gm->mainHero : nullptr;
    if (!hero) return;
    for (const engine::InputEvent& e : engine::Input::Events()) {
        if (e.type != engine::InputEvent::Type::KeyDown &&
            e.type != engine::InputEvent::Type::KeyUp)
            continue;
        int h = 0;
        int v = 0;
        AxisOf(e.key, h, v);
        bool down = e.type == engine::InputEvent::Type::KeyDown;
        if (h != 0) {
            int before = _horizontal.steering;
            int now = _horizontal.Change(h, down);
            // A press is sent even when the side does not change; a release is sent only when it
            // does.
            if (down || now != before) hero->SetSpeedHorizontal({static_cast<float>(now), 0.0f});
            if (down) Pressed(true);
            // Handing the axis to the opposite key leaves `now` nonzero, so that does not count as
            // a stop.
            if (!down && now == 0 && before != 0) Released(true);
        }
        if (v != 0) {
            int before = _vertical.steering;
            int now = _vertical.Change(v, down);
            if (down || now != before) hero->SetSpeedVertical({0.0f, static_cast<float>(now)});
            if (down) Pressed(false);
            if (!down && now == 0 && before != 0) Released(false);
        }
    }
}
