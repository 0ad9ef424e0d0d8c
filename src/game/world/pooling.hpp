#pragma once

#include <map>
#include <memory>
#include <vector>

#include "common/singleton.hpp"
#include "engine/core/game_object.hpp"
#include "game/world/pooling_type.hpp"

// Keeps scene objects that are no longer needed, by kind, so the next request of that kind
// reuses one instead of building the kind's template again. Lives in the level scene and is
// destroyed with it, together with everything it keeps.
class Pooling : public SingletonComponent<Pooling> {
public:
    // Keeps `obj` under its kind at once (made inactive; its parent and place stay as they are).
    void Push(PoolingType poolingType, engine::GameObject* obj);
    // The same after `time` seconds of game time; the wait runs on the pool, so it completes
    // even if the caller is gone by then.
    void Push(float time, PoolingType poolingType, engine::GameObject* obj);
    void Push(PoolingType poolingType, engine::GameObject* obj, float time);
    // The object pushed last under the kind, made active; or a new copy of the kind's template
    // at the top level of the scene. Null when the kind has no template.
    engine::GameObject* Pop(PoolingType poolingType);
    // Destroys `gob` after `t` seconds of game time.
    void DestroyWithDelay(float t, engine::GameObject* gob);

    // How many objects wait under a kind (0 for a kind without a stack).
    size_t CountOf(PoolingType poolingType) const;

private:
    using Stack = std::vector<engine::Handle<engine::GameObject>>;

    engine::Routine IePush(float time, PoolingType poolingType,
                           engine::Handle<engine::GameObject> obj);
    engine::Routine ieDestroyWithdelay(float t, engine::Handle<engine::GameObject> gob);

    std::unique_ptr<std::map<PoolingType, Stack>> pooling;
};
