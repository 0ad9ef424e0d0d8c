/*
 * Sets fans up from their level records, moves them round a loop and breaks them under the hammer.
 * A strike starts two things side by side: the hammer's hit animation, whose completion sends the
 * hammer back to the pool, and a timed routine that swaps the pictures and ends the skill. Neither
 * waits for the other. The change of `enemyStatus` at the strike stops the travel and keeps the
 * fan from being offered again, while the blades turn on until the routine stops them.
 */
#include "game/guards/canh_quat.hpp"

#include <spdlog/spdlog.h>

#include "common/wait_for_cache.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/tween.hpp"
#include "game/guards/rotate_around.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/world/const.hpp"
#include "game/world/pooling.hpp"
#include "scenes/scenes.hpp"
#include "services/sound_manager.hpp"
#include "ui/screens/game_play_ui_manager.hpp"

namespace {

constexpr float kFlySeconds = 0.5f;
// Where the offered hammer waits, from the fan.
constexpr float kHammerOffsetX = -0.7f;
constexpr float kCrackSeconds = 3.5f;

void PlayHit() {
    if (SoundManager::instance) SoundManager::instance->PlaySound(Sound::hammer_hit);
}

}  // namespace

engine::SpriteRenderer* CanhQuat::FanRenderer() const {
    return GetComponent<engine::SpriteRenderer>();
}

RotateAround* CanhQuat::Rotation() const {
    return GetComponent<RotateAround>();
}

// Unreadable settings fall back to factor 1 and speed 0, which leaves the fan still. With "1.5"
// and "90" the factor is 1.5 and a full turn takes 4 s.
void CanhQuat::Init(const SpawnSecurityConfig& securityConfig) {
    TakeRecord(securityConfig);
    pointsCount = static_cast<int>(points.size());
    pointIndex = 0;
    _params = securityConfig._params;
    transform().SetLocalPosition({securityStartPos.x, securityStartPos.y, 0.0f});
    engine::Tween::Scale(gameObject(), ParamValue(_params, 0).value_or(1.0f), 0.1f);
    if (RotateAround* r = Rotation()) r->_rotateSpeed = ParamValue(_params, 1).value_or(0.0f);
}

// The two settings come in the opposite order to the multi-blade fan's: "90" and "1.5" here mean
// speed 90 and scale 1.5.
void CanhQuat1Canh::Init(const SpawnSecurityConfig& securityConfig) {
    TakeRecord(securityConfig);
    pointsCount = static_cast<int>(points.size());
    pointIndex = 0;
    _params = securityConfig._params;
    transform().SetLocalPosition({securityStartPos.x, securityStartPos.y, 0.0f});
    if (RotateAround* r = Rotation()) r->_rotateSpeed = ParamValue(_params, 0).value_or(0.0f);
    const float s = ParamValue(_params, 1).value_or(1.0f);
    transform().SetLocalScale({s, s, 0.0f});
}

void CanhQuat::Update() {
    // `pointIndex` goes by reference and is advanced by the step. A fan with an empty route stays
    // where Init put it.
    StepLoopRoute(pointsCount, pointIndex);
}

bool CanhQuat::Foaming() {
    // Asked first, so that a broken fan takes no hammer out of the pool.
    if (!Security::Foaming()) return false;
    engine::GameObject* object = Pooling::Instance()->Pop(PoolingType::Hammer);
    hammer = object;
    if (!object) return true;
    GamePlayManager* gm = GamePlayManager::Instance();
    engine::Vec3 from = gm && gm->mainHero ? gm->mainHero->transform().position() : engine::Vec3{};
    object->transform().SetLocalScale({0.0f, 0.0f, 1.0f});
    object->transform().SetPosition(from);
    engine::Vec3 to = transform().position();
    // Only x is shifted: a fan at x = 2 has its hammer waiting at x = 1.3, level with it.
    to.x += kHammerOffsetX;
    engine::Tween::Move(*object, to, kFlySeconds);
    engine::Tween::ScaleTo(*object, {1.0f, 1.0f, 1.0f}, kFlySeconds);
    if (auto* sa = object->GetComponent<engine::SkeletonAnimation>()) {
        sa->SetAnimation(0, Const::hammerAnimIdle, true);
    }
    return true;
}

void CanhQuat::HammerAction() {
    // Comes before the rest so that a HammerRemove following the strike sees Die and leaves the
    // hammer to finish its hit.
    EnemyDie();
    TraceState("struck");
    if (engine::GameObject* object = hammer.Get()) {
        if (auto* sa = object->GetComponent<engine::SkeletonAnimation>()) {
            engine::Handle<CanhQuat> self(this);
            sa->SetAnimation(0, Const::hammerAnimHit, false)
                .OnComplete([self](engine::TrackEntry entry) {
                    if (CanhQuat* fan = self.Get()) fan->HammerSkillComplete(entry);
                });
        }
    }
    spdlog::info("chỗ này hiển thị nứt gạch");
    if (engine::GameObject* crack = Pooling::Instance()->Pop(PoolingType::EfxVoGach)) {
        crack->transform().SetPosition(transform().position());
        Pooling::Instance()->DestroyWithDelay(kCrackSeconds, crack);
    }
    StartRoutine(ReplaceSpriteFanWrong());
}

engine::Routine CanhQuat::ReplaceSpriteFanWrong() {
    _breaking = true;
    const bool sounds = !OneBlade();
    co_await WaitForCache::Instance().Wait(0.48f);
    // Speed 0 makes the rotation leave the angle untouched, so the broken pictures appear at the
    // angle where the blades stopped.
    if (RotateAround* r = Rotation()) r->_rotateSpeed = 0.0f;
    engine::SpriteRenderer* renderer = FanRenderer();
    if (sounds) PlayHit();
    if (renderer) renderer->sprite = sprsFan[0];
    co_await WaitForCache::Instance().Wait(0.27f);
    if (sounds) PlayHit();
    if (renderer) renderer->sprite = sprsFan[1];
    co_await WaitForCache::Instance().Wait(0.24f);
    if (sounds) PlayHit();
    if (renderer) renderer->sprite = sprsFan[2];
    co_await WaitForCache::Instance().Wait(0.14f);
    _breaking = false;
    TraceState("broken");
    GamePlayManager* gm = GamePlayManager::Instance();
    if (OneBlade() || engine::SceneManager::ActiveSceneName() == Const::GamePlayScene) {
        if (gm) gm->EndSkillHammer();
    } else if (gm && gm->playUIManager) {
        gm->playUIManager->EndSkillHammer();
    }
    if (renderer) {
        renderer->sortingLayer = SortingLayer::Map;
        // Above a burn mark, which has order 1 on the same layer. Until this point the fan keeps
        // its own layer, so the breaking is not drawn as part of the map.
        renderer->sortingOrder = 2;
    }
}

void CanhQuat::HammerRemove() {
    if (enemyStatus != EnemyStatus::Normal) return;
    ReturnToPool(hammer, PoolingType::Hammer);
}

void CanhQuat::EnemyDie() {
    Security::EnemyDie();
    // Contact ends at the strike, though the blades still turn for another 0.48 s.
    if (auto* polygon = GetComponent<engine::PolygonCollider>()) polygon->SetEnabled(false);
}
