#pragma once

#include <functional>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "game/world/store_house.hpp"

namespace engine {
class Collider;
class SkeletonAnimation;
}  // namespace engine

// The player's character. Moves per axis where the map has no wall, takes coins, dies on a
// guard or fan, wins on the key.
class Hero : public engine::Component {
public:
    float speed = 2.4f;
    MovePointAvailble movePointAvailble;
    int32_t coinTakeCurrentLevel = 0;
    engine::Vec2 speedHorizon{};
    engine::Vec2 speedVertical{};
    engine::SkeletonAnimation* SA = nullptr;
    int32_t directAnim = 0;
    bool isDie = false;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void SetSpeedHorizontal(engine::Vec2 v);
    void SetSpeedVertical(engine::Vec2 v);
    void MoveWithJoystick(engine::Vec3 move);
    void SetHeroToIdleAnim();
    void RevineHero();

    // The animation now playing on track 0 ("" when none).
    std::string_view currentAnimation() const;

private:
    engine::Routine IeDie();
    engine::Routine IeRevealKey();
    engine::Routine IeColliderOff();
    void PlayAnimation(std::string_view name, bool loop, std::function<void()> onComplete = {});
    bool TryMove(const std::vector<engine::GameObject*>& probes, engine::Vec2 velocity);
    engine::Collider* OwnCollider() const;
};
