/*
 * Looks up wait objects by duration, creating the map and its entries on first use.
 */
#include "common/wait_for_cache.hpp"

const engine::WaitForSeconds& WaitForCache::Wait(float time) {
    if (!kv) kv = std::make_unique<std::map<float, std::unique_ptr<engine::WaitForSeconds>>>();
    auto it = kv->find(time);
    if (it == kv->end()) {
        it = kv->emplace(time, std::make_unique<engine::WaitForSeconds>(time)).first;
    }
    // The map holds pointers, so this reference stays good as more durations are added.
    return *it->second;
}
