/*
 * Both overrides advance the tutorial, if its controller still exists, around the hammer's own
 * work: after it on start, before it on end.
 */
#include "game/tutorial/game_play_ui_manager_tutorial.hpp"

#include "game/play/game_play_manager.hpp"
#include "game/tutorial/tutorial_controller.hpp"

void GamePlayUIManagerTutorial::HammerSkill() {
    GamePlayUIManager::HammerSkill();
    TutorialController::NextStepIfRunning();
}

void GamePlayUIManagerTutorial::EndSkillHammer() {
    TutorialController::NextStepIfRunning();
    if (GamePlayManager* gm = GamePlayManager::Instance()) gm->EndSkillHammer();
}
