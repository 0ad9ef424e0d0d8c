/*
 * Lets the release of a direction end a hold that a tutorial step put on play, for on-screen
 * buttons and keys alike. Presses hide the hint; releases go through TutorialDirectionReleased and
 * then show it again.
 */
#include "game/tutorial/tutorial_controls.hpp"

#include "common/trace.hpp"
#include "engine/ui/text.hpp"
#include "game/play/game_play_manager.hpp"

void TutorialDirectionReleased(const char* by) {
    GamePlayManager* gm = GamePlayManager::Instance();
    if (!gm) return;
    // Kept from before the change, because the trace reports which hold was released.
    const GameStatus before = gm->gameStatus;
    // Only a hold is released: a release while the hero is dying or after the level ended
    // must not start play again under the result.
    if (before != GameStatus::Stop && before != GameStatus::StopBySkill) return;
    gm->SetGameStatus(GameStatus::Playing);
    if (Trace::enabled()) {
        Trace::Emit("tutorial_release", {{"by", by}, {"from", GameStatusName(before)}});
    }
}

// The axis does not matter here: a press on either one hides the hint.
void KeyboardControlsTutorial::Pressed(bool horizontal) {
    (void)horizontal;
    if (tmeshHold) tmeshHold->SetEnabled(false);
}

void KeyboardControlsTutorial::Released(bool horizontal) {
    TutorialDirectionReleased(horizontal ? "ExitHorizontal" : "ExitVertical");
    if (tmeshHold) tmeshHold->SetEnabled(true);
}

// The hint may be null; the buttons then work without it.
void MoveUITutorial::ShowHint(bool shown) {
    if (tmeshHold) tmeshHold->SetEnabled(shown);
}

// The base call comes first, so the release reaches the hero before play may resume.
void MoveUITutorial::ExitHorizontal() {
    MoveUI::ExitHorizontal();
    TutorialDirectionReleased("ExitHorizontal");
    ShowHint(true);
}

void MoveUITutorial::MoveRight() {
    MoveUI::MoveRight();
    ShowHint(false);
}

void MoveUITutorial::MoveLeft() {
    MoveUI::MoveLeft();
    ShowHint(false);
}

void MoveUITutorial::MoveUp() {
    MoveUI::MoveUp();
    ShowHint(false);
}

void MoveUITutorial::MoveDown() {
    MoveUI::MoveDown();
    ShowHint(false);
}

void MoveUITutorial::ExitVertical() {
    MoveUI::ExitVertical();
    TutorialDirectionReleased("ExitVertical");
    ShowHint(true);
}
