// One skill's stock of free uses and the seconds left until the next one comes back. Stored
// inside the player record as {"_freeTime":n,"countDown":s}; the listener list and the counting
// mark live only in memory.
#pragma once

#include <memory>

#include "engine/core/routine.hpp"
#include "engine/prefs/json_fields.hpp"
#include "game/progress/int_event.hpp"

class PlayerData;

class BoosterSave {
public:
    // The stock refills only while it is at most kRefillBelowOrAt, so it tops out at 3.
    static constexpr int kRefillBelowOrAt = 2;
    // Seconds of play for one free use to come back.
    static constexpr int kRefillSeconds = 180;

private:
    int _freeTime = 0;

public:
    int countDown = 0;
    // Told of each change of freeTime, with (new - old).
    IntEventList freeTimeChanged;
    // True while a countdown routine runs for this booster.
    bool isBoosterCounting = false;
    // The skill's name in the event trace ("hammer", "burn"); null: not traced.
    const char* traceName = nullptr;

    int freeTime() const { return _freeTime; }
    // Stores `value`; a stock of 2 or less (re)starts the countdown at 180 s, also when one is
    // already running. Then tells the listeners of the change, even a change of 0.
    void SetFreeTime(int value);

    // The countdown (start it on a component; it ends with it): ends at once when another
    // routine already counts this booster or the stock is full; otherwise counts `countDown`
    // seconds of game time down to 0, adds one free use (the countdown starts over at 180 s
    // while the stock is still 2 or less) and tells the listeners, which save and start the
    // next countdown. `owner` is the record holding this booster: the routine keeps it alive,
    // and stops counting when it is no longer the live record (the home screen loaded it anew).
    engine::Routine CounterTime(std::shared_ptr<PlayerData> owner);

    // Whether a free use is left. Takes nothing away: the caller lowers freeTime itself.
    bool UsingBooster() const { return _freeTime > 0; }

    ENGINE_JSON_FIELDS_FRIEND(BoosterSave, _freeTime, countDown)
};
