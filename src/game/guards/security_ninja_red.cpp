#include "game/guards/security_ninja_red.hpp"

#include "common/wait_for_cache.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "game/world/const.hpp"

void SecurityNinjaRed::Init(const SpawnSecurityConfig& securityConfig) {
    SA = GetComponent<engine::SkeletonAnimation>();
    TakeRecord(securityConfig);
    pointsCount = static_cast<int>(points.size());
    timeIntervalInvisible = ParamValue(securityConfig._params, 0).value_or(0.0f);
    moveCountLoop = pointsCount / 2;
    // Takes the cached wait of its hiding time now, so that play later makes nothing new.
    (void)WaitForCache::Instance().Wait(timeIntervalInvisible);
    // The map leaves out ninjas without a whole segment; one set up by hand just stands.
    if (moveCountLoop > 0) StartRoutine(IeSegments());
}

engine::Routine SecurityNinjaRed::IeSegments() {
    for (;;) {
        ChangingDirector();
        co_await WaitForCache::Instance().Wait(1.0f);
        SetAnimAwalk();
        isMove = true;
        // The update ends the walk (and plays the hide) on the frame it arrives; this resumes
        // later in that same frame.
        co_await engine::WaitUntil([this] { return !isMove; });
        co_await WaitForCache::Instance().Wait(0.5f);
        transform().SetLocalPosition({kHiddenPlace.x, kHiddenPlace.y, 0.0f});
        co_await WaitForCache::Instance().Wait(timeIntervalInvisible);
    }
}

void SecurityNinjaRed::ChangingDirector() {
    moveLoopIndex = moveLoopIndex + 1 < moveCountLoop ? moveLoopIndex + 1 : 0;
    // The facing is still the previous segment's (Left for the very first appearance).
    if (SA) {
        SA->SetAnimation(0,
                         enemyDirector == EnemyDirector::Right ? Const::EnemyRightAppear
                                                               : Const::EnemyLeftAppear,
                         false);
    }
    const Vector2 start = points[static_cast<size_t>(2 * moveLoopIndex)];
    transform().SetLocalPosition({start.x, start.y, 0.0f});
    targetPos = points[static_cast<size_t>(2 * moveLoopIndex + 1)];
    EditDirector();
    TraceState("appear");
}

void SecurityNinjaRed::EditDirector() {
    const float dx = targetPos.x - transform().localPosition().x;
    if (dx > 0.0f) {
        enemyDirector = EnemyDirector::Right;
    } else if (dx < 0.0f) {
        enemyDirector = EnemyDirector::Left;
    } else {
        enemyDirector =
            engine::Random::Range(0, 1) == 0 ? EnemyDirector::Right : EnemyDirector::Left;
    }
}

void SecurityNinjaRed::SetAnimAwalk() {
    if (!SA) return;
    SA->SetAnimation(
        0, enemyDirector == EnemyDirector::Right ? Const::EnemyRightWalk : Const::EnemyLeftWalk,
        true);
}

void SecurityNinjaRed::Update() {
    if (!LevelPlaying() || enemyStatus != EnemyStatus::Normal || !isMove) return;
    if (!StepToward(targetPos, engine::Time::deltaTime() * speed)) return;
    isMove = false;
    ChangeDirector();
}

void SecurityNinjaRed::ChangeDirector() {
    if (SA) {
        SA->SetAnimation(
            0, enemyDirector == EnemyDirector::Right ? Const::EnemyRightHide : Const::EnemyLeftHide,
            false);
    }
    TraceState("hide");
}
