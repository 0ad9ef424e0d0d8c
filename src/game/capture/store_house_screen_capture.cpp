/*
 * Rebuilds the current level's starting layout as a still picture inside the popup. Generate
 * clears the previous figures, places coins and guards at once from the map configuration, then
 * starts SetOther, which adds the map picture and the hero when the picture has loaded. Figures
 * are initialised like those in play, then moved to the UI layer with their colliders off, and
 * kept in _figures so that the next Generate can remove them.
 */
#include "game/capture/store_house_screen_capture.hpp"

#include <spdlog/spdlog.h>

#include "engine/assets/resources.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/collider.hpp"
#include "game/guards/security.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/world/coin.hpp"
#include "game/world/const.hpp"
#include "game/world/map_plan.hpp"
#include "game/world/pooling.hpp"
#include "scenes/scenes.hpp"

namespace {

// Every picture of a figure of the view draws on the view's layer, in the popup and not in the
// world; the figure is a picture and touches nothing (the level's hero may still be playing).
void SortIntoView(engine::GameObject& figure, int order) {
    std::vector<engine::SpriteRenderer*> renderers;
    figure.GetComponentsInChildren(renderers, true);
    for (engine::SpriteRenderer* r : renderers) {
        r->sortingLayer = SortingLayer::UI;
        r->sortingOrder = order;
        r->drawnInUi = true;
    }
    std::vector<engine::Collider*> colliders;
    figure.GetComponentsInChildren(colliders, true);
    for (engine::Collider* c : colliders) c->SetEnabled(false);
}

}  // namespace

void StoreHouseScreenCapture::Generate() {
    GamePlayManager* gm = GamePlayManager::Instance();
    // Without a running game there is no map to show, and the previous view is left as it was.
    if (!gm) return;
    // A view shown again is built again, not doubled.
    for (const engine::Handle<engine::GameObject>& figure : _figures) {
        if (engine::GameObject* go = figure.Get()) engine::GameObject::Destroy(go);
    }
    _figures.clear();
    if (sprStoreHouse) {
        sprStoreHouse->drawnInUi = true;
        // Blanked so that the last level's map doesn't show while the new picture loads.
        sprStoreHouse->sprite = nullptr;
    }
    const MapConfig& mapConfig = gm->mapConfig;
    StoreHouseSpawnCoin(mapConfig.spawnCoinConfigs);
    StoreHouseSpawnSecurity(mapConfig.spawnSecurityConfigs);
    StartRoutine(SetOther(mapConfig));
}

void StoreHouseScreenCapture::StoreHouseSpawnCoin(
    const std::vector<SpawnCoinConfig>& spawnCoinConfigs) {
    // coinType1 is the template: it is copied for each coin, and the copies go under its own
    // parent.
    if (!coinType1) return;
    engine::Transform* parent = coinType1->transform().parent();
    for (const SpawnCoinConfig& record : spawnCoinConfigs) {
        engine::GameObject* copy = engine::GameObject::Instantiate(*coinType1);
        if (!copy) continue;
        copy->transform().SetParent(parent, false);
        copy->SetActive(true);
        if (Coin* coin = copy->GetComponent<Coin>()) coin->Init(record.coinPos);
        // Set after Init, so the coin stands at scale 1 whatever Init did to it.
        copy->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
        SortIntoView(*copy, kCoinOrder);
        _figures.emplace_back(copy);
    }
}

void StoreHouseScreenCapture::StoreHouseSpawnSecurity(
    const std::vector<SpawnSecurityConfig>& spawnSecurityConfigs) {
    for (const SpawnSecurityConfig& record : spawnSecurityConfigs) {
        const PoolingType* kind = Const::SecurityToPool.Find(record.securityType);
        // A security type with no pool entry is left out of the view, and the others are still
        // placed.
        if (!kind) continue;
        engine::GameObject* obj = Pooling::Instance()->Pop(*kind);
        if (!obj) continue;
        obj->transform().SetParent(&transform(), false);
        obj->transform().SetLocalRotation(0.0f);
        obj->SetActive(true);
        if (Security* security = obj->GetComponent<Security>()) {
            security->Init(record);
            // No route step: walking guards and fans stay where they start.
            security->SetEnabled(false);
        }
        SortIntoView(*obj, kFigureOrder);
        obj->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
        _figures.emplace_back(obj);
    }
}

// Takes the configuration by value: the routine goes on after Generate has returned, and a
// reference could by then point at a changed or vanished map.
engine::Routine StoreHouseScreenCapture::SetOther(MapConfig m) {
    UseMapPlanPictures();
    auto request = engine::Resources::LoadPictureAsync(m.spriteMap);
    // The raw pointer stays valid during the wait because `request` lives in the routine's own
    // frame.
    auto* pending = request.get();
    co_await engine::WaitUntil([pending] { return pending->isDone(); });
    // Without its picture the view shows neither map nor hero; the rest of the share goes on.
    if (!request->asset()) co_return;
    if (sprStoreHouse) sprStoreHouse->sprite = request->asset();
    engine::GameObject* hero = engine::Templates::Instantiate(Const::ResourcePathPlayer);
    if (!hero) co_return;
    hero->transform().SetParent(&transform(), false);
    // The hero stands at the level's start position, not where the hero in play is now.
    hero->transform().SetLocalPosition({m.heroStartPos.x, m.heroStartPos.y, 0.0f});
    SortIntoView(*hero, kFigureOrder);
    hero->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    _figures.emplace_back(hero);
}
