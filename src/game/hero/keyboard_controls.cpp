#include "game/hero/keyboard_controls.hpp"

#include "engine/input/input.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"

namespace {

// -1/+1 on the axis a key steers, 0 for other keys.
void AxisOf(engine::Key key, int& horizontal, int& vertical) {
    using engine::Key;
    horizontal = (key == Key::Left || key == Key::A) ? -1 : (key == Key::Right || key == Key::D) ? 1 : 0;
    vertical = (key == Key::Down || key == Key::S) ? -1 : (key == Key::Up || key == Key::W) ? 1 : 0;
}

}  // namespace

void KeyboardControls::Update() {
    GamePlayManager* gm = GamePlayManager::Instance();
    Hero* hero = gm ? gm->mainHero : nullptr;
    if (!hero) return;
    for (const engine::InputEvent& e : engine::Input::Events()) {
        if (e.type != engine::InputEvent::Type::KeyDown && e.type != engine::InputEvent::Type::KeyUp) continue;
        int h = 0;
        int v = 0;
        AxisOf(e.key, h, v);
        bool down = e.type == engine::InputEvent::Type::KeyDown;
        if (h != 0) {
            if (down) {
                _horizontal = h;
                hero->SetSpeedHorizontal({static_cast<float>(h), 0.0f});
            } else if (_horizontal == h) {
                _horizontal = 0;
                hero->SetSpeedHorizontal({0.0f, 0.0f});
            }
        }
        if (v != 0) {
            if (down) {
                _vertical = v;
                hero->SetSpeedVertical({0.0f, static_cast<float>(v)});
            } else if (_vertical == v) {
                _vertical = 0;
                hero->SetSpeedVertical({0.0f, 0.0f});
            }
        }
    }
}
