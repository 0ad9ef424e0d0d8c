/*
 * Changes a booster's stock of free uses and runs the timed refill, both reporting to the trace
 * and the listeners. One countdown adds one use and ends.
 */
#include "game/progress/booster_save.hpp"

#include "common/wait_for_cache.hpp"
#include "game/progress/player_data.hpp"
#include "common/trace.hpp"

void BoosterSave::SetFreeTime(int value) {
    const int old = _freeTime;
    _freeTime = value;
    if (value <= kRefillBelowOrAt) countDown = kRefillSeconds;
    if (traceName && Trace::enabled()) {
        Trace::Emit("booster", {{"skill", traceName},
                                {"change", value - old},
                                {"free_uses", _freeTime},
                                {"count_down", countDown}});
    }
    if (freeTimeChanged.HasListeners()) freeTimeChanged.Invoke(value - old);
}

engine::Routine BoosterSave::CounterTime(std::shared_ptr<PlayerData> owner) {
    if (isBoosterCounting) co_return;
    if (_freeTime > kRefillBelowOrAt) {
        isBoosterCounting = false;
        co_return;
    }
    isBoosterCounting = true;
    while (countDown > 0) {
        co_await WaitForCache::Instance().Wait(1.0f);
        // The live record may have been replaced during the wait, so this is checked after each
        // resume, before a second is taken off.
        if (owner != PlayerData::Instance) {
            isBoosterCounting = false;
            co_return;
        }
        countDown -= 1;
    }
    _freeTime += 1;
    if (_freeTime <= kRefillBelowOrAt) countDown = kRefillSeconds;
    // Cleared before the listeners run: one that starts the next countdown from its callback would
    // otherwise be turned away by the check at the top.
    isBoosterCounting = false;
    if (traceName && Trace::enabled()) {
        Trace::Emit("booster_refill",
                    {{"skill", traceName}, {"free_uses", _freeTime}, {"count_down", countDown}});
    }
    if (freeTimeChanged.HasListeners()) freeTimeChanged.Invoke(1);
}
