/*
 * Moves the player's chosen level on after a win and holds it at the last level counted in the
 * resources.
 */
#include "ui/popups/level_flow.hpp"

#include "engine/assets/resources.hpp"
#include "game/progress/player_data.hpp"

namespace LevelFlow {

int LevelCount() {
    return engine::Resources::CountText("MapConfig");
}

bool IsLastLevel(int level) {
    const int count = LevelCount();
    // With 10 levels, 9 is the last; with none counted, no level is.
    return count > 0 && level >= count - 1;
}

void AdvanceAfterWin(PlayerData& player) {
    if (IsLastLevel(player.MapPlay.level)) return;
    player.MapPlay.NextLevel();
}

}  // namespace LevelFlow
