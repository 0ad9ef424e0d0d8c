#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "game/world/map_config.hpp"

enum class EnemyDirector : int32_t { Left = 0, Right = 1, Up = 2, Down = 3 };
enum class EnemyStatus : int32_t { Normal = 0, Die = 1 };

// Base of every danger on the warehouse floor: the walking guards, the ninja guard and the
// fans. The map takes one from the pool per record of the level and calls Init with it.
class Security : public engine::Component {
public:
    SecurityType securityType = SecurityType::Red;

    virtual void Init(const SpawnSecurityConfig& spawnSecurityConfig) = 0;
    virtual void SetEnemyStatus(EnemyStatus status) { enemyStatus = status; }
    // True when this one can be the target of the skill now being started.
    virtual bool Foaming() { return enemyStatus == EnemyStatus::Normal; }
    virtual void HammerAction() {}
    virtual void HammerRemove() {}
    virtual void BurnAction();
    virtual void BurnRemove() {}

    EnemyStatus status() const { return enemyStatus; }
    const std::vector<Vector2>& route() const { return points; }

protected:
    virtual void Move() {}
    virtual void EnemyDie() { enemyStatus = EnemyStatus::Die; }

    // Copies what every kind takes from its record.
    void ReadRecord(const SpawnSecurityConfig& record);
    // One frame of the closed loop through `points`, from where the object stands.
    void StepLoopRoute();
    // Moves toward `target` (map-relative) by at most `step`; true once within the arrival
    // distance.
    bool StepToward(Vector2 target, float step);

    float speed = 0.0f;
    std::vector<Vector2> points;
    Vector2 securityStartPos;
    EnemyDirector enemyDirector = EnemyDirector::Left;
    EnemyStatus enemyStatus = EnemyStatus::Normal;
    engine::Handle<engine::GameObject> hammer;
    engine::Handle<engine::GameObject> burn;
    int pointsCount = 0;
    int pointIndex = 0;
};

// A guard walking its loop route, facing where it goes.
class SecurityWalker : public Security {
public:
    void Init(const SpawnSecurityConfig& record) override;
    void Update() override;
};

// A ninja guard walking its route segments one after the other.
class SecurityNinja : public Security {
public:
    void Init(const SpawnSecurityConfig& record) override;
    void Update() override;

private:
    int segment = 0;
    float hiddenLeft = 0.0f;
    float hideSeconds = 1.0f;
};

// A fan: turns in every state; the multi-blade kinds walk their loop route, the one-blade kind
// stays where it is placed.
class CanhQuat : public Security {
public:
    void Init(const SpawnSecurityConfig& record) override;
    void Update() override;

private:
    float rotationSpeed = 90.0f;
    bool travels = true;
};

// Decimal text of a _params entry as a float; `fallback` when absent or not a number.
float ParamAsFloat(const std::vector<std::string>& params, size_t index, float fallback);
