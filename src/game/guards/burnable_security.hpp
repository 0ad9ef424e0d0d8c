#pragma once

#include "game/guards/security.hpp"

// What every guard (walking or ninja) shares: the burn skill's offer, strike and fire.
//
// Offer: a burn object flies out of the hero to hover up and left of the guard. Strike: the
// guard stops and is harmless at once, the burn object flies onto it (0.5 s), plays its
// "active" animation, then the guard vanishes, the skill ends and the object's "fire" plays,
// after which its "eye" loops on the floor for the rest of the level.
class BurnableSecurity : public Security {
public:
    bool Foaming() override;
    void BurnAction() override;
    void BurnRemove() override;

protected:
    void BurningToDie(engine::TrackEntry entry) override;
    // Status Die and the box collider off.
    void EnemyDie() override;

private:
    // The burn object has reached the guard.
    void Burning();
    // The burn object's fire has ended.
    void BurnDone(engine::TrackEntry entry);
    engine::SkeletonAnimation* BurnSkeleton() const;
};
