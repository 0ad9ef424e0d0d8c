#include "ui/screens/game_play_ui_manager.hpp"

#include "common/optimizer.hpp"
#include "game/trace/trace.hpp"

void GamePlayUIManager::ShowTime(int timeInGame) {
    _shownSeconds = timeInGame;
    _shownTime = Optimizer::SecondToTimeString(timeInGame);
    if (Trace::enabled()) Trace::Emit("clock", {{"seconds", timeInGame}, {"text", _shownTime}});
}
