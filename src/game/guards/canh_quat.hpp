#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/picture.hpp"
#include "game/guards/security.hpp"

namespace engine {
class SpriteRenderer;
}
class RotateAround;

// CanhQuat: a fan, rotating blades on the floor (the multi-blade kind; it may also travel a
// loop route). Struck by the hammer it stops, shows its three broken pictures in turn, ends the
// skill and stays on the floor broken and harmless; the floor under it cracks.
//
// `_params`: [0] scale factor, [1] turning speed in degrees a second.
class CanhQuat : public Security {
public:
    // Three pictures of the broken fan, shown in order when it is struck; set in the template.
    std::array<std::shared_ptr<const engine::Picture>, 3> sprsFan;

    void Init(const SpawnSecurityConfig& securityConfig) override;
    void Update() override;
    bool Foaming() override;
    void HammerAction() override;
    void HammerRemove() override;

    int routeIndex() const { return pointIndex; }
    // True from the strike until the third broken picture is shown.
    bool breaking() const { return _breaking; }

protected:
    // Status Die and the polygon collider off.
    void EnemyDie() override;
    // The one-blade fan breaks without sounds and always ends the skill through the level
    // controller; this one ends it through the HUD outside the level scene (the tutorial's
    // HUD then moves the tutorial on).
    virtual bool OneBlade() const { return false; }

    engine::SpriteRenderer* FanRenderer() const;
    RotateAround* Rotation() const;

    int pointsCount = 0;
    int pointIndex = 0;
    std::vector<std::string> _params;

private:
    // The breaking sequence, on game time: 0.48 s, stop and first picture; 0.27 s, second;
    // 0.24 s, third; 0.14 s, the skill ends and the broken fan lies on the map.
    engine::Routine ReplaceSpriteFanWrong();
    bool _breaking = false;
};

// CanhQuat1Canh: a one-blade fan turning in place (route points are kept but never walked).
//
// `_params`: [0] turning speed in degrees a second, [1] scale factor (set at once).
class CanhQuat1Canh : public CanhQuat {
public:
    void Init(const SpawnSecurityConfig& securityConfig) override;
    // Nothing moves it along a route: the base's empty update takes it out of the frame's walk.
    void Update() override { engine::Component::Update(); }

protected:
    bool OneBlade() const override { return true; }
};
