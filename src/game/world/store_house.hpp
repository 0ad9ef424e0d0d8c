#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/picture.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/world/map_config.hpp"

class Security;

// The hero's probe points, children of the hero placed in its template: the map's movement
// test reads the picture under the probes of the direction the hero moves.
struct MovePointAvailble {
    std::vector<engine::GameObject*> gobRights;
    std::vector<engine::GameObject*> gobTops;
    std::vector<engine::GameObject*> gobLefts;
    std::vector<engine::GameObject*> gobDowns;
};

// The map of the level. From the level record it places the coins, takes the guards and fans
// from the pool, loads the picture and starts play. The same picture is the floor plan: black
// pixels are walls.
class StoreHouse : public engine::Component {
public:
    std::vector<Security*> secuFan;
    std::vector<Security*> secuMonster;
    // Goes up whenever the guards and fans above are spawned anew, so that who keeps a copy of
    // the lists (the death replay's recorder) can tell when to take it again.
    uint32_t guardsSpawned = 0;
    engine::SpriteRenderer* sprStoreHouse = nullptr;
    engine::SpriteRenderer* sprCoating = nullptr;
    engine::GameObject* coinType1 = nullptr;
    std::vector<engine::Handle<engine::GameObject>> holeCroating;
    std::shared_ptr<const engine::Picture> tture;
    std::vector<SpawnSecurityConfig> ssc;

    void Generate(const MapConfig& mapConfig);
    // A scene change that starts the same level again (a retry) keeps the painted map for the
    // new start, which takes it up instead of painting it again; any other change lets it go.
    void OnDestroy() override;
    // The pictures a level's start draws: its map, and what its guards and the hero draw.
    static std::vector<std::string> LevelPictures(const MapConfig& mapConfig);
    void StoreHouseSpawnCoin(const std::vector<SpawnCoinConfig>& spawnCoinConfigs);
    void StoreHouseSpawnSecurity(const std::vector<SpawnSecurityConfig>& spawnSecurityConfigs);
    // True when no probe lies on a black pixel; `direction` is the hero's position relative
    // to the map.
    bool IsMoveAvailble(const std::vector<engine::GameObject*>& points, engine::Vec2 direction) const;
    bool FoamingSecurity(int type);
    void ShowCoating(bool v);
    void StoreHouseSpawnNinjaSecurity();

    // The picture pixel a map-relative point falls on (column from the left, row from the
    // bottom), by the movement test's arithmetic.
    static void PixelOf(const engine::Picture& picture, float hx, float hy, int& column, int& row);

private:
    engine::Routine IeLoadPicture(std::string spriteMap);
    int _level = -1;  // the level it was generated for
};
