#pragma once

#include <memory>

#include "engine/core/component.hpp"

class PlayerData;

// Keeps the booster stocks counting and saved. Lives on the scene object named "Manager",
// which is kept across scene loads, so a stock used in the level scene goes on counting there.
class PlayerExtend : public engine::Component {
public:
    // The name of the object that carries it.
    static constexpr const char* kObjectName = "Manager";

    // Waits for the player record, then starts the countdown of both boosters.
    void Start() override;
    // Attaches the listeners that, on any change of a stock, start its countdown on this
    // component and save the record. Called by the home screen right after it loaded the
    // record; also starts counting that record (a kept Manager does not start again).
    void PlayerCalculatorTime();

    // The PlayerExtend on the "Manager" object, made (and kept across scene loads) when there
    // is none.
    static PlayerExtend* Ensure();

private:
    engine::Routine IeStart();
    void StartCounting();
    std::weak_ptr<PlayerData> _listening;
};
