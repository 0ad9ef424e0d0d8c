#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/world/map_config.hpp"

// The still view of the level being played, as it was when it started: its map picture, the
// coins and the guards and fans at their start places, and the hero at its start. A reduced
// twin of the warehouse map: nothing here moves along a route, tests walls or offers a skill
// target (fans still turn).
class StoreHouseScreenCapture : public engine::Component {
public:
    // Shows the level's map picture.
    engine::SpriteRenderer* sprStoreHouse = nullptr;
    // The coin template inside the view; copies are placed next to it (same parent).
    engine::GameObject* coinType1 = nullptr;

    // Builds the view again from the level controller's record of the level being played.
    void Generate();
    void StoreHouseSpawnCoin(const std::vector<SpawnCoinConfig>& spawnCoinConfigs);
    void StoreHouseSpawnSecurity(const std::vector<SpawnSecurityConfig>& spawnSecurityConfigs);
    // Loads the map picture, then places a copy of the hero at its start.
    engine::Routine SetOther(MapConfig m);

    // Drawing order of the view's coins, and of its guards, fans and hero ("UI" layer, order
    // 3), over the map picture (order 0).
    static constexpr int kCoinOrder = 1;
    static constexpr int kFigureOrder = 3;

private:
    // What the last Generate() placed, taken away by the next.
    std::vector<engine::Handle<engine::GameObject>> _figures;
};
