/*
 * Carries a guard through the burn skill as a chain in which the end of one stage starts the next.
 * Foaming fetches a pooled object and keeps it in `burn`; BurnAction sends it onto the guard, and
 * the flight's completion leads to Burning, BurningToDie and BurnDone. `enemyStatus` leaves Normal
 * at the strike, long before the chain ends, and that is what closes Foaming and BurnRemove to a
 * struck guard.
 */
#include "game/guards/burnable_security.hpp"

#include "engine/physics/collider.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/tween.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/world/const.hpp"
#include "game/world/pooling.hpp"
#include "scenes/scenes.hpp"

namespace {

constexpr float kFlySeconds = 0.5f;
// Where the offered burn object hovers, from the guard.
constexpr engine::Vec3 kHover{-0.6f, 0.8f, 0.0f};

}  // namespace

engine::SkeletonAnimation* BurnableSecurity::BurnSkeleton() const {
    return burn ? burn->GetComponent<engine::SkeletonAnimation>() : nullptr;
}

bool BurnableSecurity::Foaming() {
    if (enemyStatus != EnemyStatus::Normal) return false;
    engine::GameObject* object = Pooling::Instance()->Pop(PoolingType::Burn);
    burn = object;
    if (!object) return true;
    GamePlayManager* gm = GamePlayManager::Instance();
    engine::Vec3 from = gm && gm->mainHero ? gm->mainHero->transform().position() : engine::Vec3{};
    // Starts at zero size on the hero and grows during the flight; both tweens last equally long,
    // so full size is reached on arrival. A guard at (3, 1) gets its object at (2.4, 1.8).
    object->transform().SetLocalScale({0.0f, 0.0f, 1.0f});
    object->transform().SetPosition(from);
    engine::Vec3 to = transform().position();
    to = {to.x + kHover.x, to.y + kHover.y, to.z + kHover.z};
    engine::Tween::Move(*object, to, kFlySeconds);
    engine::Tween::ScaleTo(*object, {1.0f, 1.0f, 1.0f}, kFlySeconds);
    return true;
}

void BurnableSecurity::BurnAction() {
    Security::BurnAction();
    TraceState("struck");
    if (engine::GameObject* object = burn.Get()) {
        // The callback runs half a second later, so it holds a handle and checks it instead of
        // trusting `this`.
        engine::Handle<BurnableSecurity> self(this);
        engine::Tween::Move(*object, transform().position(), kFlySeconds).OnComplete([self] {
            if (BurnableSecurity* guard = self.Get()) guard->Burning();
        });
    }
    // Runs at once, not on arrival: a BurnRemove that follows the strike then leaves this guard's
    // burn object in place.
    EnemyDie();
}

void BurnableSecurity::Burning() {
    engine::SkeletonAnimation* sa = BurnSkeleton();
    engine::Handle<BurnableSecurity> self(this);
    auto next = [self](engine::TrackEntry entry) {
        if (BurnableSecurity* guard = self.Get()) guard->BurningToDie(entry);
    };
    if (!sa || !sa->SetAnimation(0, Const::BurnActive, false).OnComplete(next).IsValid()) {
        // A burn object without its animation still ends the skill.
        BurningToDie({});
    }
}

void BurnableSecurity::BurningToDie(engine::TrackEntry) {
    // Only the guard disappears. The burn object was not made its child, so its fire can still be
    // seen.
    gameObject().SetActive(false);
    TraceState("burnt");
    if (engine::SkeletonAnimation* sa = BurnSkeleton()) {
        engine::Handle<BurnableSecurity> self(this);
        sa->SetAnimation(0, Const::BurnFire, false).OnComplete([self](engine::TrackEntry entry) {
            if (BurnableSecurity* guard = self.Get()) guard->BurnDone(entry);
        });
    }
    if (GamePlayManager* gm = GamePlayManager::Instance()) gm->EndSkillBurn();
    // From now on the burn mark lies on the floor, drawn with the map.
    if (engine::GameObject* object = burn.Get()) {
        std::vector<engine::SpriteRenderer*> renderers;
        object->GetComponentsInChildren<engine::SpriteRenderer>(renderers, true);
        for (engine::SpriteRenderer* r : renderers) {
            r->sortingLayer = SortingLayer::Map;
            // One below the order a broken fan takes on this layer.
            r->sortingOrder = 1;
        }
    }
}

void BurnableSecurity::BurnDone(engine::TrackEntry) {
    if (engine::SkeletonAnimation* sa = BurnSkeleton()) sa->SetAnimation(0, Const::BurnEye, true);
}

void BurnableSecurity::BurnRemove() {
    if (enemyStatus != EnemyStatus::Normal) return;
    ReturnToPool(burn, PoolingType::Burn);
}

void BurnableSecurity::EnemyDie() {
    Security::EnemyDie();
    // The guard stays visible while the burn object flies and plays, so contact has to be switched
    // off separately.
    if (auto* box = GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
}
