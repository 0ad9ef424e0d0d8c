#pragma once

#include "ui/screens/game_play_ui_manager.hpp"

// The tutorial's HUD. Its hammer button moves the tutorial on whether or not the hammer starts
// (no target, or play held); a struck multi-blade fan ends the hammer through it, which moves
// the tutorial on before play resumes.
class GamePlayUIManagerTutorial : public GamePlayUIManager {
public:
    void HammerSkill() override;
    void EndSkillHammer() override;
};
