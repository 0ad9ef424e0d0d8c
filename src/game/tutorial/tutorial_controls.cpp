#include "game/tutorial/tutorial_controls.hpp"

#include "game/play/game_play_manager.hpp"
#include "common/trace.hpp"

void TutorialDirectionReleased(const char* by) {
    GamePlayManager* gm = GamePlayManager::Instance();
    if (!gm) return;
    const GameStatus before = gm->gameStatus;
    // Only a hold is released: a release while the hero is dying or after the level ended
    // must not start play again under the result.
    if (before != GameStatus::Stop && before != GameStatus::StopBySkill) return;
    gm->SetGameStatus(GameStatus::Playing);
    if (Trace::enabled()) {
        Trace::Emit("tutorial_release", {{"by", by}, {"from", GameStatusName(before)}});
    }
}

void KeyboardControlsTutorial::Pressed(bool horizontal) {
    (void)horizontal;
    if (tmeshHold) tmeshHold->SetActive(false);
}

void KeyboardControlsTutorial::Released(bool horizontal) {
    TutorialDirectionReleased(horizontal ? "ExitHorizontal" : "ExitVertical");
    if (tmeshHold) tmeshHold->SetActive(true);
}
