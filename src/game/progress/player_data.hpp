// The player record: coin total, booster stocks, the level the next play starts and one entry
// per won level. One live record for the whole run, in PlayerData::Instance; saved whole, by
// field name, as compact JSON under the preference key Const::Player_Data ("PlayerData"):
//
//   {"hammerBooster":{"_freeTime":3,"countDown":0},"burnBooster":{"_freeTime":3,"countDown":0},
//    "_coin":0,"MapPlay":{"level":0,"coin":0},"playerMap":[]}
//
// (one line in the store; that is a fresh record). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/json_fields.hpp"
#include "game/progress/booster_save.hpp"
#include "game/progress/int_event.hpp"
#include "game/progress/player_map.hpp"

class PlayerData {
public:
    // The live record; empty until LoadPlayerData has run. Screens wait for it frame by frame.
    static inline std::shared_ptr<PlayerData> Instance;

    // Told of each change of the coin total, with (new - old). The game attaches no listener.
    IntEventList CoinChanged;
    BoosterSave hammerBooster;
    BoosterSave burnBooster;

private:
    int _coin = 0;

public:
    // The level the next start of the level scene plays; its coin is not read and stays 0.
    PlayerMap MapPlay;
    // One entry per won level, in the order of first wins.
    std::vector<PlayerMap> playerMap;

    // A fresh record: no coins, level 0 to play, no level won, both stocks set to 3.
    PlayerData();

    int coin() const { return _coin; }
    // Stores the new total, then tells CoinChanged of (new - old), a change of 0 included.
    void SetCoin(int value);
    // SetCoin(coin() + amount), held at the ends of the int range instead of wrapping.
    void AddCoin(int amount);

    // Writes the whole record under "PlayerData", saves the store and refreshes the backup
    // file (see record_backup.hpp): at once, or by the writer thread when the background
    // writer is on (the window). Emits a "save" trace event.
    void Save() const;

    // The first level not yet won: last entry's level + 1 (0 with no entry), coin 0. Only the
    // last entry is looked at.
    PlayerMap GetNextMap() const;
    // Whether `level` has been won: the last entry's level is at least `level`.
    bool CheckMapEarlyPass(int level) const;

    // The stored text of this record.
    std::string ToJsonText() const;
    // Parses a stored record by field name into `out`: an absent member keeps the value it has
    // in `out`, an unknown one is ignored, a member that cannot be read (wrong type, a number
    // out of range) keeps its value too, with a warning naming it. Only a text that is not a
    // JSON object is refused, with a reason in `error`.
    static bool Parse(std::string_view text, PlayerData& out, std::string* error = nullptr);

    // Puts the record into Instance, from the first of these that reads whole:
    //   1. the text under "PlayerData" in the preference store;
    //   2. the backup file beside the store (the store's file or the value was damaged); the
    //      record is then saved at once, so the store holds it again;
    //   3. a fresh record, saved at once (first run, or nothing readable is left).
    // A damaged stored text is kept in PlayerData.damaged.json and logged as a warning. Never
    // leaves Instance empty. Emits a "player_load" trace event naming the source.
    static void LoadPlayerData();

    ENGINE_JSON_FIELDS_FRIEND(PlayerData, hammerBooster, burnBooster, _coin, MapPlay, playerMap)
};
