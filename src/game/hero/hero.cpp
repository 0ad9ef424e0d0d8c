/*
 * Turns steering into movement, and trigger contacts into coins, a death or a win. The two speed
 * setters store one velocity per axis, and Update applies them each frame through TryMove, so a
 * wall can block one axis and not the other. OnTriggerEnter starts the routines that reveal the
 * key or play out a death, and the death routine is what declares the loss. Setters, movement and
 * contacts all do nothing unless the game status is Playing.
 */
#include "game/hero/hero.hpp"

#include "common/trace.hpp"
#include "common/wait_for_cache.hpp"
#include "engine/anim/skeleton_animation.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "game/play/death_replay.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/progress/player_data.hpp"
#include "game/world/coin.hpp"
#include "game/world/const.hpp"
#include "game/world/pooling.hpp"
#include "services/sound_manager.hpp"

namespace {

bool IsPlaying() {
    GamePlayManager* gm = GamePlayManager::Instance();
    return gm && gm->gameStatus == GameStatus::Playing;
}

void Play(Sound sound) {
    if (SoundManager::instance) SoundManager::instance->PlaySound(sound);
}

}  // namespace

void Hero::Start() {
    coinTakeCurrentLevel = 0;
    directAnim = 0;
    SA = GetComponent<engine::SkeletonAnimation>();
    isDie = false;
}

// directAnim is 0 facing right and 1 facing left. The mirroring scale is written only when the
// side changes, and a zero speed keeps the last facing.
void Hero::SetSpeedHorizontal(engine::Vec2 v) {
    if (!IsPlaying()) return;
    speedHorizon = v;
    if (v.x > 0 && directAnim != 0) {
        transform().SetLocalScale({1, 1, 0});
        directAnim = 0;
    } else if (v.x < 0 && directAnim != 1) {
        transform().SetLocalScale({-1, 1, 0});
        directAnim = 1;
    }
}

void Hero::SetSpeedVertical(engine::Vec2 v) {
    if (IsPlaying()) speedVertical = v;
}

// Only the direction counts: {3, 4, 0} normalises to a horizontal speed of 0.6 and a vertical one
// of 0.8.
void Hero::MoveWithJoystick(engine::Vec3 move) {
    engine::Vec3 n = move.Normalized();
    SetSpeedHorizontal({n.x, 0});
    SetSpeedVertical({0, n.y});
}

// Asks the map about the probes from the position before the step, and moves only if it agrees;
// without a map the step goes unchecked. At speed 2.4 a frame of 0.02 seconds moves a full-speed
// axis 0.048 units.
bool Hero::TryMove(const std::vector<engine::GameObject*>& probes, engine::Vec2 velocity) {
    GamePlayManager* gm = GamePlayManager::Instance();
    StoreHouse* map = gm ? gm->storeHouse : nullptr;
    engine::Vec3 p = transform().localPosition();
    if (map && !map->IsMoveAvailble(probes, {p.x, p.y})) return false;
    float step = engine::Time::deltaTime() * speed;
    transform().Translate({velocity.x * step, velocity.y * step, 0});
    return true;
}

void Hero::Update() {
    if (!IsPlaying()) return;
    // The horizontal step comes first, so the vertical check starts from where it left the hero. A
    // refused axis does not stop the other, which lets the hero slide along a wall.
    if (speedHorizon.x > 0) TryMove(movePointAvailble.gobRights, speedHorizon);
    if (speedHorizon.x < 0) TryMove(movePointAvailble.gobLefts, speedHorizon);
    if (speedVertical.y < 0) TryMove(movePointAvailble.gobDowns, speedVertical);
    if (speedVertical.y > 0) TryMove(movePointAvailble.gobTops, speedVertical);
}

void Hero::OnTriggerEnter(engine::Collider& other) {
    if (!IsPlaying()) return;
    engine::GameObject& touched = other.gameObject();
    GamePlayManager* gm = GamePlayManager::Instance();
    if (touched.CompareTag(Const::CoinTag)) {
        Coin* coin = touched.GetComponent<Coin>();
        if (coin) coin->BeTake();
        coinTakeCurrentLevel += 100;
        if (PlayerData::Instance) PlayerData::Instance->AddCoin(100);
        if (Trace::enabled()) Trace::Emit("coin", {{"level_coins", coinTakeCurrentLevel},
                             {"player_coins", PlayerData::Instance ? PlayerData::Instance->coin() : 0}});
        Play(Sound::takeMoney);
        // The death animation shares this track, so the completion checks isDie before going back
        // to idle; otherwise a coin taken just before a catch could replace it.
        PlayAnimation(Const::AnimationHeroEat, false, [this] {
            if (!isDie) PlayAnimation(Const::AnimationHeroIdle, true);
        });
        // Compares the level's own count, not the player's purse, which carries other coins. With
        // a total of 500 the fifth coin starts the reveal.
        if (gm && coinTakeCurrentLevel >= gm->mapConfig.GetTotalMoneyInHouseStore()) {
            StartRoutine(IeRevealKey());
        }
    } else if (touched.CompareTag(Const::SecurityTag)) {
        isDie = true;
        engine::Vec3 me = transform().position();
        engine::Vec2 hit = other.ClosestPoint({me.x, me.y});
        if (Trace::enabled()) Trace::Emit("caught", {{"by", touched.name()}});
        if (DeathReplay* replay = DeathReplay::Instance()) replay->MarkCatch(touched);
        if (engine::GameObject* fx = Pooling::Instance()->Pop(PoolingType::fxVaCham)) {
            fx->transform().SetPosition({hit.x, hit.y, 0});
            if (auto* effect = fx->GetComponent<FxVacham>()) effect->Setup();
        }
        Play(Sound::deathHero);
        // Leaving Playing stops steering, movement, further contacts and the replay's recording
        // while the death plays out.
        if (gm) gm->SetGameStatus(GameStatus::Prepair);
        // The collider stays off until IeColliderOff enables it again after a revival.
        if (engine::Collider* own = OwnCollider()) own->SetEnabled(false);
        PlayAnimation(Const::AnimationHeroDie, false);
        StartRoutine(IeDie());
    } else if (touched.CompareTag(Const::keyTag)) {
        if (gm) gm->EndLevel(GameStatus::Win);
        touched.SetActive(false);
    }
}

// Runs the first wait at half time scale and the second at full, then lets the replay finish. The
// loss is declared only after that, so whatever it opens does not cover the replay.
engine::Routine Hero::IeDie() {
    engine::Time::SetTimeScale(0.5f);
    co_await WaitForCache::Instance().Wait(1.0f);
    engine::Time::SetTimeScale(1.0f);
    co_await WaitForCache::Instance().Wait(1.0f);
    // The last seconds again, slowly, before whatever the loss opens.
    if (DeathReplay* replay = DeathReplay::Instance(); replay && replay->Play()) {
        co_await engine::WaitUntil([] { return !DeathReplay::Showing(); });
    }
    if (GamePlayManager* gm = GamePlayManager::Instance()) gm->EndLevel(GameStatus::Lose);
    engine::Time::SetTimeScale(1.0f);
}

engine::Routine Hero::IeRevealKey() {
    // The manager is fetched after this wait, not before, so the routine does not use one that
    // went away meanwhile.
    co_await WaitForCache::Instance().Wait(0.3f);
    engine::GameObject* key = engine::Templates::Instantiate(Const::ResourcePathKey);
    GamePlayManager* gm = GamePlayManager::Instance();
    if (!key || !gm) co_return;
    // The parent is set before the local position, so keyPos is taken relative to the map.
    if (gm->storeHouse) key->transform().SetParent(&gm->storeHouse->transform(), true);
    key->transform().SetLocalPosition({gm->mapConfig.keyPos.x, gm->mapConfig.keyPos.y, 0});
    if (Trace::enabled()) Trace::Emit("key", {{"x", gm->mapConfig.keyPos.x}, {"y", gm->mapConfig.keyPos.y}});
    Play(Sound::keyActive);
}

// Gives a revived hero a second without contacts, so that a guard still standing on him does not
// catch him at once.
engine::Routine Hero::IeColliderOff() {
    engine::Collider* own = OwnCollider();
    if (own) own->SetEnabled(false);
    co_await WaitForCache::Instance().Wait(1.0f);
    if (own) own->SetEnabled(true);
}

// Writes the speeds directly because the setters ignore calls outside Playing; this way the hero
// can be stopped in any status.
void Hero::SetHeroToIdleAnim() {
    speedHorizon = {};
    speedVertical = {};
    PlayAnimation(Const::AnimationHeroIdle, true);
}

// Restores only the hero's own state. The game status is not changed here, and until it is Playing
// again the hero stays where he is.
void Hero::RevineHero() {
    isDie = false;
    if (Trace::enabled()) Trace::Emit("revived");
    Play(Sound::revineHero);
    PlayAnimation(Const::AnimationHeroIdle, true);
    StartRoutine(IeColliderOff());
}

// Without a skeleton nothing plays and onComplete is never called, so nothing essential may depend
// on it.
void Hero::PlayAnimation(std::string_view name, bool loop, std::function<void()> onComplete) {
    if (!SA) return;
    engine::TrackEntry entry = SA->SetAnimation(0, name, loop);
    if (onComplete) entry.OnComplete(std::move(onComplete));
}

std::string_view Hero::currentAnimation() const {
    return SA ? std::string_view(SA->CurrentAnimationName(0)) : std::string_view();
}

engine::Collider* Hero::OwnCollider() const { return GetComponent<engine::Collider>(); }
