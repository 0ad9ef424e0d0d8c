#pragma once

#include "game/guards/burnable_security.hpp"

// The ninja guard: walks separate route segments (points 0-1, 2-3, ...; an odd last point is
// never used). For each in turn it appears at the segment's start and stands a second, walks to
// its end, hides (half a second, still deadly), stays away off the floor for `_params[0]`
// seconds, then appears at the next segment; after the last it starts over. The appearing and
// hiding run on game time in every state of the level (a pause holds them); the walk only
// while the level is Playing. Reacts to the burn as the walking guards do.
class SecurityNinjaRed : public BurnableSecurity {
public:
    // Where the ninja waits while away, relative to the map: outside every warehouse.
    static constexpr Vector2 kHiddenPlace{100.0f, 100.0f};

    void Init(const SpawnSecurityConfig& securityConfig) override;
    void Update() override;

    bool walking() const { return isMove; }
    int segmentIndex() const { return moveLoopIndex; }
    int segmentCount() const { return moveCountLoop; }
    float hiddenSeconds() const { return timeIntervalInvisible; }
    engine::SkeletonAnimation* skeleton() const { return SA; }

private:
    // Faces toward targetPos (a coin toss when the segment is vertical).
    void EditDirector();
    void SetAnimAwalk();
    // The ninja's whole life, one routine from Init on (so that no routine is made anew per
    // segment, which would take the heap): appear at the next segment's start (ChangingDirector),
    // stand a second, walk (the per-frame update moves it), and once the walk has ended hide
    // for half a second, go away, wait, and appear again (ChangeDirector).
    engine::Routine IeSegments();
    // Steps of an appearance: the next segment, its appear animation, its start and end.
    void ChangingDirector();
    // The walk has ended at the segment's end: the hide animation.
    void ChangeDirector();

    engine::SkeletonAnimation* SA = nullptr;
    int pointsCount = 0;
    float timeIntervalInvisible = 0.0f;
    bool isMove = false;
    int moveCountLoop = 0;
    int moveLoopIndex = -1;
    Vector2 targetPos;
};
