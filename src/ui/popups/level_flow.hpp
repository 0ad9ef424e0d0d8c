#pragma once

class PlayerData;

// Where the result popups lead.
namespace LevelFlow {

// The number of levels shipped (level files under "MapConfig").
int LevelCount();
// Whether `level` (zero-based) is the last one shipped.
bool IsLastLevel(int level);
// The win popup's next level: one on, but never past the last level, which stays chosen.
void AdvanceAfterWin(PlayerData& player);

}  // namespace LevelFlow
