/*
 * Shows coins and the impact burst ending through scale tweens.
 */
#include "game/world/coin.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/tween/tween.hpp"
#include "game/world/pooling.hpp"

void Coin::Init(Vector2 coinPos) { transform().SetLocalPosition({coinPos.x, coinPos.y, 0.0f}); }

void Coin::BeTake() {
    _taken = true;
    // Switched off at once, not after the 0.5 second shrink, so the shrinking coin no longer
    // collides.
    if (auto* collider = GetComponent<engine::Collider>()) collider->SetEnabled(false);
    engine::Tween::ScaleTo(gameObject(), {0.0f, 0.0f, 0.0f}, 0.5f);
}

void FxVacham::Setup() {
    transform().SetLocalScale({0.5f, 0.5f, 0.0f});
    engine::Handle<engine::GameObject> self(&gameObject());
    // The handle is empty if the object is destroyed before the tween completes; nothing is then
    // pushed.
    engine::Tween::ScaleTo(gameObject(), {1.0f, 1.0f, 0.0f}, 0.2f).OnComplete([self] {
        if (self) Pooling::Instance()->Push(PoolingType::fxVaCham, self.Get());
    });
}
