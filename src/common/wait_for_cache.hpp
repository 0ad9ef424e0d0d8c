#pragma once

#include <map>
#include <memory>

#include "common/singleton.hpp"
#include "engine/core/routine.hpp"

// Shared wait objects, one per distinct duration, so that routines pausing every second
// allocate nothing. A wait object carries no per-routine state, so sharing is sound.
class WaitForCache : public Singleton<WaitForCache> {
public:
    // The wait for `time` seconds of game time (keys compare by exact float equality).
    const engine::WaitForSeconds& Wait(float time);

private:
    friend class Singleton<WaitForCache>;
    WaitForCache() = default;

    std::unique_ptr<std::map<float, std::unique_ptr<engine::WaitForSeconds>>> kv;
};
