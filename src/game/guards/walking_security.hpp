#pragma once

#include "game/guards/burnable_security.hpp"

// A guard walking a closed loop through its route points (after the last it heads back to the
// first), from its start position. The three kinds differ only in whether they hold a skeleton
// and turn toward the point they walk to; all three react to the burn alike.
class WalkingSecurity : public BurnableSecurity {
public:
    void Init(const SpawnSecurityConfig& securityConfig) override;
    void Update() override;

    int routeIndex() const { return pointIndex; }
    engine::SkeletonAnimation* skeleton() const { return SA; }

protected:
    WalkingSecurity(bool holdsSkeleton, bool turns)
        : _holdsSkeleton(holdsSkeleton), _turns(turns) {}

    // Plays the facing toward the point walked to: right when it lies to the right of the
    // guard, left when to the left, and a coin toss when straight above or below.
    void EditDirector();

    engine::SkeletonAnimation* SA = nullptr;
    int pointsCount = 0;
    int pointIndex = 0;

private:
    bool _holdsSkeleton;
    bool _turns;
};

// A guard that shows whatever its template plays and never turns.
class SecurityWhite : public WalkingSecurity {
public:
    SecurityWhite() : WalkingSecurity(false, false) {}
};

// The red guard (the kind the levels place): turns toward its next point, so it looks where it
// walks.
class SecurityRed : public WalkingSecurity {
public:
    SecurityRed() : WalkingSecurity(true, true) {}
};

// The orange guard: turns toward its next point at the start and at each point reached.
class SecurityOrange : public WalkingSecurity {
public:
    SecurityOrange() : WalkingSecurity(true, true) {}
};
