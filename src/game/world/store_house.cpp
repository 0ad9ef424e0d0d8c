/*
 * Sets up one level from its MapConfig and then answers questions about it during play. Generate
 * places coins and guards at once, then starts a routine that waits for the map picture; that
 * routine sets the game status to Playing, so a failed load never gets there. The loaded picture
 * is both what is drawn and what the movement test reads for walls. The guard lists filled at
 * spawning feed the foaming markers, and the kept copy of the records lets a second set of guards
 * be spawned later. On a retry of the same level the picture passes from the old map to the next
 * through a static slot.
 */
#include "game/world/store_house.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/assets/resources.hpp"
#include "engine/core/scene.hpp"
#include "game/guards/security.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/progress/player_data.hpp"
#include "game/world/coin.hpp"
#include "game/world/const.hpp"
#include "game/world/map_plan.hpp"
#include "game/world/pooling.hpp"
#include "services/ads_manager.hpp"
#include "services/sound_manager.hpp"

namespace {

// The painted map of a level that starts again, from the scene change until the new start has
// it (painting it was most of a level start's work, and of a retry's).
std::shared_ptr<const engine::Picture>& MapKeptForRetry() {
    // Allocated once and not deleted, so the slot outlives every scene and no destructor runs for
    // it at program exit.
    static auto* kept = new std::shared_ptr<const engine::Picture>();
    return *kept;
}

}  // namespace

// Three things must hold to keep the picture: it was loaded, the coming scene has the active
// scene's name, and the player's level is still the one Generate recorded. Choosing another level
// reuses the scene name, which is why the level is compared too.
void StoreHouse::OnDestroy() {
    const std::string_view coming = engine::SceneManager::ComingSceneName();
    const bool again = tture && !coming.empty() &&
                       coming == engine::SceneManager::ActiveSceneName() && PlayerData::Instance &&
                       PlayerData::Instance->MapPlay.level == _level;
    // Assigned in both cases, so a change that is not a retry also drops a picture kept earlier.
    MapKeptForRetry() = again ? tture : nullptr;
}

// Records the level first, because OnDestroy compares it with the player's level at that time.
// Coins and guards are in place before this returns; the picture arrives in a later step of the
// routine.
void StoreHouse::Generate(const MapConfig& mapConfig) {
    _level = PlayerData::Instance ? PlayerData::Instance->MapPlay.level : -1;
    StoreHouseSpawnCoin(mapConfig.spawnCoinConfigs);
    StoreHouseSpawnSecurity(mapConfig.spawnSecurityConfigs);
    StartRoutine(IeLoadPicture(mapConfig.spriteMap));
}

// Each path is listed once, in the order first met: two guards of the same type add their pictures
// a single time. A record whose type has no pool kind, or whose kind has no template path, adds
// nothing.
std::vector<std::string> StoreHouse::LevelPictures(const MapConfig& mapConfig) {
    std::vector<std::string> pictures;
    auto add = [&pictures](const std::vector<std::string>& more) {
        for (const std::string& picture : more) {
            if (std::find(pictures.begin(), pictures.end(), picture) == pictures.end()) {
                pictures.push_back(picture);
            }
        }
    };
    if (!mapConfig.spriteMap.empty()) add({mapConfig.spriteMap});
    for (const SpawnSecurityConfig& record : mapConfig.spawnSecurityConfigs) {
        const PoolingType* kind = Const::SecurityToPool.Find(record.securityType);
        const std::string_view* path = kind ? Const::ResourcePathPooling.Find(*kind) : nullptr;
        if (path) add(engine::Templates::Pictures(*path));
    }
    add(engine::Templates::Pictures(Const::ResourcePathPlayer));
    return pictures;
}

// Copies the template coin once per record and puts each copy beside it, under the same parent.
// Without a template no coins are placed.
void StoreHouse::StoreHouseSpawnCoin(const std::vector<SpawnCoinConfig>& spawnCoinConfigs) {
    if (!coinType1) return;
    engine::Transform* parent = coinType1->transform().parent();
    for (const SpawnCoinConfig& record : spawnCoinConfigs) {
        engine::GameObject* copy = engine::GameObject::Instantiate(*coinType1);
        if (!copy) continue;
        copy->transform().SetParent(parent, true);
        copy->SetActive(true);
        if (Coin* coin = copy->GetComponent<Coin>()) coin->Init(record.coinPos);
    }
}

// Starts the guard lists afresh and keeps the records in ssc for StoreHouseSpawnNinjaSecurity. A
// guard enters a list only after Init has run on it, so readers of the lists do not meet one that
// is not set up. The counter goes up once per call here, however many guards are placed.
void StoreHouse::StoreHouseSpawnSecurity(
    const std::vector<SpawnSecurityConfig>& spawnSecurityConfigs) {
    secuFan.clear();
    secuMonster.clear();
    ++guardsSpawned;
    ssc = spawnSecurityConfigs;
    const size_t count = ssc.size();
    for (size_t i = 0; i < count; ++i) {
        const SpawnSecurityConfig& record = ssc[i];
        // A record the game cannot set up is left out: the rest of the level still plays.
        if (auto problem = Security::RecordProblem(record)) {
            spdlog::error("level {}: guard record {} (\"{}\") left out: {}",
                          GamePlayManager::lastPlayedLevel, i, record.securityName, *problem);
            continue;
        }
        // A type without a pool kind, or a kind without a template (Pop gives null), skips just
        // that record.
        const PoolingType* kind = Const::SecurityToPool.Find(record.securityType);
        if (!kind) continue;
        engine::GameObject* obj = Pooling::Instance()->Pop(*kind);
        if (!obj) continue;
        obj->transform().SetParent(&transform(), true);
        obj->SetActive(true);
        // Named as the level names it, so the trace and the log tell the guards apart.
        if (!record.securityName.empty()) obj->SetName(record.securityName);
        Security* security = obj->GetComponent<Security>();
        if (!security) continue;
        security->Init(record);
        (IsFanType(record.securityType) ? secuFan : secuMonster).push_back(security);
    }
}

// Spawns from the kept records again without clearing the lists, so the new guards join those
// already in secuMonster. Faulty records are passed over without a log line, as the first spawning
// has already reported them. The counter rises with each guard added.
void StoreHouse::StoreHouseSpawnNinjaSecurity() {
    for (const SpawnSecurityConfig& record : ssc) {
        if (Security::RecordProblem(record)) continue;
        const PoolingType* kind = Const::SecurityToPool.Find(record.securityType);
        if (!kind) continue;
        engine::GameObject* obj = Pooling::Instance()->Pop(*kind);
        if (!obj) continue;
        obj->transform().SetParent(&transform(), true);
        obj->SetActive(true);
        if (Security* security = obj->GetComponent<Security>()) {
            security->Init(record);
            secuMonster.push_back(security);
            ++guardsSpawned;
        }
    }
}

// 100 pixels make one unit, and the map's origin is the picture's centre. With a picture 1080
// wide, hx 2.5 gives 250 + 540 = column 790, and -2.5 gives 290. The cast cuts toward zero, so
// -25.5 becomes -25. Nothing is clamped: a point off the map gives a column or row outside the
// picture.
void StoreHouse::PixelOf(const engine::Picture& picture, float hx, float hy, int& column,
                         int& row) {
    float fx = hx * 100.0f;
    float fy = hy * 100.0f;
    column = static_cast<int>(fx) + picture.width() / 2;
    row = static_cast<int>(fy) + picture.height() / 2;
}

bool StoreHouse::IsMoveAvailble(const std::vector<engine::GameObject*>& points,
                                engine::Vec2 direction) const {
    // Until the picture is loaded there are no walls, and every move is allowed.
    if (!tture) return true;
    for (const engine::GameObject* probe : points) {
        // The probe's local position is its offset from the hero, so adding the hero's
        // map-relative position gives the probe's place on the map.
        engine::Vec3 local = probe->transform().localPosition();
        int column = 0;
        int row = 0;
        PixelOf(*tture, direction.x + local.x, direction.y + local.y, column, row);
        if (tture->IsDark(column, row)) return false;
    }
    return true;
}

// Puts a marker on each candidate whose Foaming call succeeds, then one on the hero. Type 0 picks
// the fans, any other value the guards. The result is true only if at least one candidate got a
// marker.
bool StoreHouse::FoamingSecurity(int type) {
    // Forgets the handles of an earlier round; destroying the markers is done by
    // ShowCoating(false).
    holeCroating.clear();
    std::vector<Security*>& candidates = type != 0 ? secuMonster : secuFan;
    if (candidates.empty()) return false;
    for (Security* candidate : candidates) {
        if (!candidate->Foaming()) continue;
        engine::GameObject* marker = Pooling::Instance()->Pop(PoolingType::HoleCroating);
        if (!marker) continue;
        engine::Vec3 p = candidate->transform().position();
        if (type != 0) p.y += 0.3f;
        marker->transform().SetPosition(p);
        holeCroating.emplace_back(marker);
    }
    // The hero's marker comes last, so an empty list here means no candidate was marked and the
    // hero gets none either.
    if (holeCroating.empty()) return false;
    engine::GameObject* heroMarker = Pooling::Instance()->Pop(PoolingType::HoleCroating);
    if (heroMarker) {
        GamePlayManager* gm = GamePlayManager::Instance();
        engine::Vec3 p = gm && gm->mainHero ? gm->mainHero->transform().position() : engine::Vec3{};
        p.y += 0.5f;
        heroMarker->transform().SetPosition(p);
        holeCroating.emplace_back(heroMarker);
    }
    return true;
}

// Showing copies the map's current sprite into the coating, so it follows whichever map is loaded.
// Hiding also destroys the markers FoamingSecurity placed, instead of pushing them back to the
// pool.
void StoreHouse::ShowCoating(bool v) {
    if (v) {
        if (sprCoating) {
            sprCoating->sprite = sprStoreHouse ? sprStoreHouse->sprite : nullptr;
            sprCoating->SetEnabled(true);
        }
        return;
    }
    if (sprCoating) sprCoating->SetEnabled(false);
    for (auto& marker : holeCroating) {
        if (marker) engine::GameObject::Destroy(marker.Get());
    }
}

// The path is taken by value because the routine outlives the call that started it; a reference
// could dangle after the first wait.
engine::Routine StoreHouse::IeLoadPicture(std::string spriteMap) {
    if (spriteMap.empty()) {
        if (GamePlayManager* gm = GamePlayManager::Instance()) {
            gm->ReportLoadError("the level names no map picture");
        }
        co_return;
    }
    UseMapPlanPictures();
    auto request = engine::Resources::LoadPictureAsync(spriteMap);
    // The wait's lambda borrows a plain pointer. `request` is a local of this routine and lives
    // across the wait, so the pointer stays valid.
    auto* pending = request.get();
    co_await engine::WaitUntil([pending] { return pending->isSettled(); });
    if (request->failed()) {
        if (GamePlayManager* gm = GamePlayManager::Instance()) {
            gm->ReportLoadError("map picture " + spriteMap + " is missing or cannot be read");
        }
        co_return;
    }
    tture = request->asset();
    // Held by this start now (or another map came: the one kept goes).
    MapKeptForRetry().reset();
    if (sprStoreHouse) sprStoreHouse->sprite = tture;
    // Set only once tture holds the picture, since IsMoveAvailble lets everything through without
    // it.
    if (GamePlayManager* gm = GamePlayManager::Instance()) gm->SetGameStatus(GameStatus::Playing);
    if (AdsManager* ads = AdsManager::_this()) ads->ToggleBanner(false);
    if (SoundManager::instance) {
        SoundManager::instance->PlaySound(Sound::startGame);
        SoundManager::instance->PlayMusicWithDelay(2.464f);
    }
}
