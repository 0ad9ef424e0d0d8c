/*
 * Drives the tutorial with a step counter and one coroutine per advance. NextStep raises
 * handPosIndex and starts NextStepp, which lifts the step's control, puts the previous one back,
 * sets the play status and moves the hand. Coins and HUD buttons reach it through the static
 * handle set in Awake, which is emptied at the end, so later calls do nothing.
 */
#include "game/tutorial/tutorial_controller.hpp"

#include <spdlog/spdlog.h>

#include "common/wait_for_cache.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"
#include "common/trace.hpp"
#include "game/tutorial/tutorial_lift.hpp"

void TutorialController::Awake() {
    _this = engine::Handle<TutorialController>(this);
}

void TutorialController::Start() {
    handPosIndex += 1;
    StartRoutine(NextStepp());
}

void TutorialController::NextStep() {
    handPosIndex += 1;
    StartRoutine(NextStepp());
}

void TutorialController::NextStepIfRunning() {
    if (TutorialController* tutorial = _this.Get()) tutorial->NextStep();
}

engine::GameObject* TutorialController::ControlAt(int i) const {
    if (i < 0 || i >= static_cast<int>(control.size())) return nullptr;
    return control[static_cast<size_t>(i)].Get();
}

// Each part reads handPosIndex afresh: a routine of an earlier step that resumes after a later
// NextStep() carries on with the later step's index.
engine::Routine TutorialController::NextStepp() {
    int i = handPosIndex;
    spdlog::info("tutorial step {}", i);
    if (Trace::enabled()) Trace::Emit("tutorial_step", {{"step", i}});

    if (i == kEndStep) {
        // No later step puts control 6 back, so the end does it.
        if (engine::GameObject* last = ControlAt(6)) TutorialLift::PutBack(*last);
        if (gobHand) engine::GameObject::Destroy(gobHand.Get());
        engine::GameObject::Destroy(&gameObject());
        _this = {};
        if (Trace::enabled()) Trace::Emit("tutorial_end");
        co_return;
    }
    if (i > kEndStep) co_return;  // nothing is left to advance

    if (engine::GameObject* lifted = ControlAt(i)) {
        engine::Handle<engine::GameObject> target(lifted);
        TutorialLift::Lift(*lifted);
        // The added canvas is there from the next frame on.
        const engine::Handle<engine::GameObject>* waiting = &target;
        // The wait also ends if the control is destroyed meanwhile; the pointer stays valid
        // because `target` lives in the suspended routine's frame.
        co_await engine::WaitUntil(
            [waiting] { return !*waiting || TutorialLift::IsLifted(*waiting->Get()); });
        if (target) TutorialLift::SetSorting(*target.Get(), 4, "UI");
    }

    i = handPosIndex;
    // Step 0 skips this block: it has no previous control to put back and leaves play as it is.
    if (i >= 1 && i < kEndStep) {
        if (engine::GameObject* previous = ControlAt(i - 1)) TutorialLift::PutBack(*previous);
        spdlog::info("tutorial step {}", i);
        if (GamePlayManager* gm = GamePlayManager::Instance()) {
            // Entering step 5 puts control 4 back and gives StopBySkill; entering step 6 sets Stop
            // here, then Playing on the next line.
            gm->SetGameStatus(i == 5 ? GameStatus::StopBySkill : GameStatus::Stop);
            if (i == 6) gm->SetGameStatus(GameStatus::Playing);
            if (Trace::enabled()) {
                Trace::Emit(i == 6 ? "tutorial_release" : "tutorial_hold",
                            {{"step", i}, {"status", GameStatusName(gm->gameStatus)}});
            }
            if (gm->mainHero) gm->mainHero->SetHeroToIdleAnim();
        }
        co_await WaitForCache::Instance().Wait(0.2f);
    }

    i = handPosIndex;
    // With fewer positions than steps, the hand stays where it was.
    if (gobHand && i >= 0 && i < static_cast<int>(handPos.size())) {
        TutorialLift::SetAnchoredPosition(*gobHand.Get(), handPos[static_cast<size_t>(i)]);
        if (Trace::enabled()) Trace::Emit("tutorial_hand", {{"step", i}});
    }
}

void CoinExtendTutorial::BeTake() {
    TutorialController::NextStepIfRunning();
    Coin::BeTake();
}
