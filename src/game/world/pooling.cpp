/*
 * Keeps idle game objects stacked by kind, so they can be reused instead of built again. Push
 * switches an object off and stores a handle to it; Pop hands back the latest usable one, or
 * builds a new one from the kind's template. The delayed forms run as routines that wait first.
 */
#include "game/world/pooling.hpp"

#include <spdlog/spdlog.h>

#include "common/wait_for_cache.hpp"
#include "engine/core/scene.hpp"
#include "game/world/const.hpp"

void Pooling::Push(PoolingType poolingType, engine::GameObject* obj) {
    if (!pooling) pooling = std::make_unique<std::map<PoolingType, Stack>>();
    Stack& stack = (*pooling)[poolingType];
    if (!obj) return;
    obj->SetActive(false);
    stack.emplace_back(obj);
}

// Until the wait ends the object is left as it is and CountOf does not include it.
void Pooling::Push(float time, PoolingType poolingType, engine::GameObject* obj) {
    StartRoutine(IePush(time, poolingType, engine::Handle<engine::GameObject>(obj)));
}

void Pooling::Push(PoolingType poolingType, engine::GameObject* obj, float time) {
    Push(time, poolingType, obj);
}

engine::GameObject* Pooling::Pop(PoolingType poolingType) {
    if (!pooling) pooling = std::make_unique<std::map<PoolingType, Stack>>();
    auto it = pooling->find(poolingType);
    if (it != pooling->end()) {
        Stack& stack = it->second;
        // A kept object destroyed by someone else is skipped, not handed out.
        while (!stack.empty()) {
            engine::GameObject* obj = stack.back().Get();
            // Removed before the test, so a dead entry is dropped too: with A below a destroyed B,
            // B is discarded, A returned and the count falls from 2 to 0.
            stack.pop_back();
            if (obj && !obj->destroyRequested()) {
                obj->SetActive(true);
                return obj;
            }
        }
    }
    const std::string_view* path = Const::ResourcePathPooling.Find(poolingType);
    if (!path) {
        spdlog::error("no template for pool kind {}", static_cast<int>(poolingType));
        return nullptr;
    }
    return engine::Templates::Instantiate(*path);
}

void Pooling::DestroyWithDelay(float t, engine::GameObject* gob) {
    StartRoutine(ieDestroyWithdelay(t, engine::Handle<engine::GameObject>(gob)));
}

// Counts stored handles, including those of destroyed objects that Pop has not yet discarded.
size_t Pooling::CountOf(PoolingType poolingType) const {
    if (!pooling) return 0;
    auto it = pooling->find(poolingType);
    return it == pooling->end() ? 0 : it->second.size();
}

engine::Routine Pooling::IePush(float time, PoolingType poolingType,
                                engine::Handle<engine::GameObject> obj) {
    co_await WaitForCache::Instance().Wait(time);
    if (obj) Push(poolingType, obj.Get());
}

engine::Routine Pooling::ieDestroyWithdelay(float t, engine::Handle<engine::GameObject> gob) {
    co_await WaitForCache::Instance().Wait(t);
    // The handle is tested after the wait because the object may be destroyed meanwhile.
    if (gob) engine::GameObject::Destroy(gob.Get());
}
