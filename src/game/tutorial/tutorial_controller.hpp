#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "game/world/coin.hpp"

// Walks the player through the tutorial, one step at a time. At each step one control of the
// screen is lifted above the rest (it draws, and takes touches, on its own), the pointing hand
// moves next to it, and play is held or released:
//
//   step  0       1-4    5            6        7
//   play  as is   Stop   StopBySkill  Playing  (the tutorial ends)
//
// Steps advance on the player's actions: a tutorial coin taken, the hammer button pressed, the
// struck fan's break, or any control wired to NextStep(). Index 7 removes the hand, the last
// lifted control's own canvas and the controller itself.
class TutorialController : public engine::Component {
public:
    static constexpr int kEndStep = 7;

    // The scene's controller; empty before the scene builds one and after the tutorial ends.
    static inline engine::Handle<TutorialController> _this;

    // The pointing hand, placed by its anchored position.
    engine::Handle<engine::GameObject> gobHand;
    // The hand's anchored position for each step.
    std::vector<engine::Vec2> handPos;
    // The control lifted at each step; an empty handle lifts nothing. At least 7 entries, and
    // entry 6 is not empty.
    std::vector<engine::Handle<engine::GameObject>> control;
    // The current step; -1 before the first.
    int32_t handPosIndex = -1;

    void Awake() override;
    void Start() override;

    // Advances to the next step and starts its routine.
    void NextStep();
    // NextStep() on the scene's controller, if the tutorial is still running.
    static void NextStepIfRunning();

private:
    engine::Routine NextStepp();
    engine::GameObject* ControlAt(int i) const;
};

// A coin of the tutorial: taking it advances the tutorial first.
class CoinExtendTutorial : public Coin {
public:
    void BeTake() override;
};

// The completion popup's scene object in the tutorial scene; it does nothing of its own.
class CompleteTutPopup : public engine::Component {
public:
    void Start() override {}
    void Update() override {}
};
