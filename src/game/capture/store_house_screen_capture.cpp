#include "game/capture/store_house_screen_capture.hpp"

#include <spdlog/spdlog.h>

#include "engine/assets/resources.hpp"
#include "engine/core/scene.hpp"
#include "game/guards/security.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/world/coin.hpp"
#include "game/world/const.hpp"
#include "game/world/map_plan.hpp"
#include "game/world/pooling.hpp"
#include "scenes/scenes.hpp"

namespace {

// Every picture of a figure of the view draws on the view's layer, above the level.
void SortIntoView(engine::GameObject& figure) {
    std::vector<engine::SpriteRenderer*> renderers;
    figure.GetComponentsInChildren(renderers, true);
    for (engine::SpriteRenderer* r : renderers) {
        r->sortingLayer = SortingLayer::UI;
        r->sortingOrder = StoreHouseScreenCapture::kFigureOrder;
    }
}

}  // namespace

void StoreHouseScreenCapture::Generate() {
    GamePlayManager* gm = GamePlayManager::Instance();
    if (!gm) return;
    const MapConfig& mapConfig = gm->mapConfig;
    StoreHouseSpawnCoin(mapConfig.spawnCoinConfigs);
    StoreHouseSpawnSecurity(mapConfig.spawnSecurityConfigs);
    StartRoutine(SetOther(mapConfig));
}

void StoreHouseScreenCapture::StoreHouseSpawnCoin(
    const std::vector<SpawnCoinConfig>& spawnCoinConfigs) {
    if (!coinType1) return;
    engine::Transform* parent = coinType1->transform().parent();
    for (const SpawnCoinConfig& record : spawnCoinConfigs) {
        engine::GameObject* copy = engine::GameObject::Instantiate(*coinType1);
        if (!copy) continue;
        copy->transform().SetParent(parent, false);
        copy->SetActive(true);
        if (Coin* coin = copy->GetComponent<Coin>()) coin->Init(record.coinPos);
        copy->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    }
}

void StoreHouseScreenCapture::StoreHouseSpawnSecurity(
    const std::vector<SpawnSecurityConfig>& spawnSecurityConfigs) {
    for (const SpawnSecurityConfig& record : spawnSecurityConfigs) {
        const PoolingType* kind = Const::SecurityToPool.Find(record.securityType);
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
        SortIntoView(*obj);
        obj->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    }
}

engine::Routine StoreHouseScreenCapture::SetOther(MapConfig m) {
    UseMapPlanPictures();
    auto request = engine::Resources::LoadPictureAsync(m.spriteMap);
    auto* pending = request.get();
    co_await engine::WaitUntil([pending] { return pending->isDone(); });
    // Without its picture the view shows neither map nor hero; the rest of the share goes on.
    if (!request->asset()) co_return;
    if (sprStoreHouse) sprStoreHouse->sprite = request->asset();
    engine::GameObject* hero = engine::Templates::Instantiate(Const::ResourcePathPlayer);
    if (!hero) co_return;
    hero->transform().SetParent(&transform(), false);
    hero->transform().SetLocalPosition({m.heroStartPos.x, m.heroStartPos.y, 0.0f});
    SortIntoView(*hero);
    hero->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
}
