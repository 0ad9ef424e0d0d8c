#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.hpp"
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "game/world/map_config.hpp"
#include "game/world/pooling_type.hpp"

// Facing of a guard. Only Left and Right are ever used.
enum class EnemyDirector : int32_t { Left = 0, Right = 1, Up = 2, Down = 3 };
// Normal while dangerous; Die once struck by a skill. There is no way back.
enum class EnemyStatus : int32_t { Normal = 0, Die = 1 };

const char* EnemyStatusName(EnemyStatus status);

// Base of every danger on the warehouse floor: the walking guards, the ninja guard and the
// fans. The map takes one object per record of the level from the pool, puts it under itself
// and calls Init with the record; the object then stays until the level scene is unloaded.
//
// A danger kills by contact (its template is tagged SecurityTag and carries a collider). The
// skills offer it as a target (Foaming), strike it (HammerAction, BurnAction) and withdraw the
// offer from the others (HammerRemove, BurnRemove); a struck one has its collider off and
// never moves or is offered again.
class Security : public engine::Component {
    // The virtual operations are declared in the order of their dispatch table: Move, Init,
    // SetEnemyStatus, Foaming, HammerAction, HammerRemove, HammerSkillComplete, BurnAction,
    // BurnRemove, BurnSkillComplete, BurningToDie, EnemyDie.
protected:
    // Kinds implement it as doing nothing; nothing calls it.
    virtual void Move() {}

public:
    SecurityType securityType = SecurityType::Red;

    virtual void Init(const SpawnSecurityConfig& spawnSecurityConfig) = 0;
    // Nothing in the game calls it.
    virtual void SetEnemyStatus(EnemyStatus status) { enemyStatus = status; }
    // Called when a skill starts: true (and the skill's visuals prepared) when this one can be
    // its target now.
    virtual bool Foaming() { return enemyStatus == EnemyStatus::Normal; }
    // The player struck this fan with the hammer.
    virtual void HammerAction() {}
    // The hammer was used on some fan: give back this one's offer unless it was the one struck.
    virtual void HammerRemove() {}

protected:
    // Completion of the hammer's hit: the hammer goes back to the pool 0.3 s later.
    virtual void HammerSkillComplete(engine::TrackEntry entry);

public:
    // The player struck this guard with the burn.
    virtual void BurnAction();
    // The burn was used on some guard: give back this one's offer unless it was struck.
    virtual void BurnRemove() {}

protected:
    // The burn object back to the pool 0.3 s later. No kind registers it for an animation.
    virtual void BurnSkillComplete(engine::TrackEntry entry);
    virtual void BurningToDie(engine::TrackEntry entry) { (void)entry; }
    // Struck: status Die (the kinds also switch their collider off).
    virtual void EnemyDie() { enemyStatus = EnemyStatus::Die; }

public:
    EnemyStatus status() const { return enemyStatus; }
    const std::vector<Vector2>& route() const { return points; }
    float routeSpeed() const { return speed; }
    EnemyDirector director() const { return enemyDirector; }
    engine::GameObject* hammerObject() const { return hammer.Get(); }
    engine::GameObject* burnObject() const { return burn.Get(); }

    // What is wrong with `record` for the kind it names, or nothing when it can be set up: a
    // kind with no pool kind, a settings entry the kind reads that is missing or not a number,
    // a ninja route without one whole segment.
    static std::optional<std::string> RecordProblem(const SpawnSecurityConfig& record);

protected:
    // One frame of the closed loop route through `points`: only while the level is Playing,
    // this one Normal and the route not empty. Moves at most one step toward the point being
    // walked to (landing on it, never past it); after the move, a point within the arrival
    // distance counts as reached and `pointIndex` goes on to the next (0 after the last).
    // True on the frame a point was reached.
    bool StepLoopRoute(int pointsCount, int& pointIndex);
    // Moves the map-relative position toward `target` by at most `step`; true when the new
    // position is within the arrival distance of it.
    bool StepToward(Vector2 target, float step);
    // Keeps what every kind takes of its record: kind, start, route and speed.
    void TakeRecord(const SpawnSecurityConfig& record);
    // Gives back a skill object offered on this one (its flight stopped) and forgets it.
    static void ReturnToPool(engine::Handle<engine::GameObject>& object, PoolingType kind);
    // Every state change a player would notice, for the trace.
    void TraceState(const char* state) const;
    // True while the level controller is in Playing.
    static bool LevelPlaying();

    float speed = 0.0f;
    // The route relative to the map, as the record gives it.
    std::vector<Vector2> points;
    Vector2 securityStartPos;
    EnemyDirector enemyDirector = EnemyDirector::Left;
    EnemyStatus enemyStatus = EnemyStatus::Normal;
    engine::Handle<engine::GameObject> hammer;
    engine::Handle<engine::GameObject> burn;
};

// Squared distance within which a route point counts as reached.
inline constexpr float kArrivalDistanceSquared = 0.2f;

// The float value of a `_params` entry: decimal text with a point, whatever the machine's
// locale; nothing when the entry is missing or is not a whole number text.
std::optional<float> ParamValue(const std::vector<std::string>& params, size_t index);
