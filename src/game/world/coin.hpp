#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "game/world/map_config.hpp"

// A coin on the warehouse floor. Touched once, it stops colliding and shrinks away; it stays
// in the scene, invisible, until the level ends.
class Coin : public engine::Component {
public:
    CoinType coinType = CoinType::coin1;

    void Init(Vector2 coinPos);
    virtual void BeTake();

    bool taken() const { return _taken; }

private:
    bool _taken = false;
};

// Sits on the key; the hero's contact with its tag wins the level.
class KeyController : public engine::Component {
public:
    void Start() override {}
};

// The short burst where the hero was caught: grows in, then goes back to the pool.
class FxVacham : public engine::Component {
public:
    void Setup();
};
