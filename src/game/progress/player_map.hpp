// One level's progress: the zero-based level index (shown to the player as level + 1) and the
// coins taken when it was first won. Also used for the level the next play starts (MapPlay).
#pragma once

#include "engine/prefs/json_fields.hpp"

struct PlayerMap {
    int level = 0;
    int coin = 0;

    PlayerMap() = default;
    PlayerMap(int level, int coin) : level(level), coin(coin) {}

    void NextLevel() { level += 1; }
    void PreviousLevel() { level -= 1; }
    int GetPreviousLevel() const { return level - 1; }
    int ToInt() const { return level; }

    bool operator==(const PlayerMap&) const = default;
};
ENGINE_JSON_FIELDS(PlayerMap, level, coin)
