/*
 * Puts a guard at its record's start position and keeps it facing the route point it walks to.
 * Init must run first: Update and EditDirector use the points, index and skeleton it sets.
 */
#include "game/guards/walking_security.hpp"

#include "engine/core/random.hpp"
#include "game/world/const.hpp"

void WalkingSecurity::Init(const SpawnSecurityConfig& securityConfig) {
    if (_holdsSkeleton) SA = GetComponent<engine::SkeletonAnimation>();
    TakeRecord(securityConfig);
    pointsCount = static_cast<int>(points.size());
    pointIndex = 0;
    transform().SetLocalPosition({securityStartPos.x, securityStartPos.y, 0.0f});
    if (_turns) EditDirector();
}

void WalkingSecurity::Update() {
    if (StepLoopRoute(pointsCount, pointIndex) && _turns) EditDirector();
}

void WalkingSecurity::EditDirector() {
    // A guard without a route has no point to face; it keeps its template's animation.
    if (!SA || pointsCount <= 0) return;
    // The sign picks the side: a point at x 2 seen from x 5 gives -3, so left.
    const float dx = points[static_cast<size_t>(pointIndex)].x - transform().position().x;
    bool left = dx < 0.0f;
    if (dx == 0.0f) left = engine::Random::Range(0, 1) == 1;
    SA->SetAnimation(0, left ? Const::EnemyLeftIdle : Const::EnemyRightIdle, true);
}
