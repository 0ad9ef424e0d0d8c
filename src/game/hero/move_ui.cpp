#include "game/hero/move_ui.hpp"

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
