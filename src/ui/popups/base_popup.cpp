/*
 * Takes a popup from its first show to its destruction. Show puts it on the stack shared through
 * the manager and starts its motion, and RunMethod calls the next step when the motion's time is
 * over: OnShowFinish after a show, Destroy after a hide. Awake has to come first, since it fetches
 * the stack and the starting order. A popup hidden in the normal way stays on the stack until
 * Destroy, so the stack can hold one whose isShowed is already false.
 */
#include "ui/popups/base_popup.hpp"

#include <algorithm>

#include "common/trace.hpp"
#include "engine/core/game_object.hpp"
#include "ui/popups/animation_popup.hpp"
#include "ui/popups/popup_manager_vel.hpp"

namespace VelPlugins {

namespace {
constexpr float kForcedHideSeconds = 0.5f;

PopupManagerVel* Manager() {
    return PopupManagerVel::Instance();
}
}  // namespace

void BasePopup::Awake() {
    isShowed = false;
    mTransform = &transform();
    // The starting point for the order given in Show: a popup created at child position 2 is
    // placed at 3 when first shown.
    mSortOrder = static_cast<int>(transform().GetSiblingIndex());
    refStacks = Manager() ? &Manager()->popupStacks : nullptr;
}

bool BasePopup::StackContains(const BasePopup* popup) const {
    if (!refStacks) return false;
    return std::any_of(refStacks->begin(), refStacks->end(),
                       [popup](const engine::Handle<BasePopup>& h) { return h.Get() == popup; });
}

void BasePopup::Show(Action showCompleted, bool overlayOthers, Action hideCompleted) {
    float waitTime = 0.0f;
    if (Manager()) Manager()->OnPopupOpen(this);
    if (isShowed) {
        if (Trace::enabled()) {
            Trace::Fields fields = {{"popup", PopupName()}, {"again", true}};
            TraceFields(fields);
            Trace::Emit("popup", std::move(fields));
        }
        Reshow();
        // The top is recognised by its order, not by its handle, so nothing is lifted when the two
        // orders are equal.
        if (refStacks && refStacks->size() >= 2 && refStacks->back().Get() &&
            mSortOrder != refStacks->back()->mSortOrder) {
            MoveElementToTopStack(*refStacks, mSortOrder);
        }
        return;
    }
    // Reached only on a fresh show: callbacks passed with a repeated one are dropped and the
    // earlier ones stay. showCompletedCallback is not cleared after it runs, so a Reshow runs it
    // again.
    showCompletedCallback = std::move(showCompleted);
    hideCompletedCallback = std::move(hideCompleted);
    overlay = overlayOthers;
    isShowed = true;
    if (Trace::enabled()) {
        Trace::Fields fields = {{"popup", PopupName()}};
        TraceFields(fields);
        Trace::Emit("popup", std::move(fields));
    }
    if (!refStacks) return;
    if (!overlay && !refStacks->empty()) ForceHideAllCurrent(waitTime);
    // Pushed before the order is worked out, so back() below is normally this popup itself.
    if (!StackContains(this)) refStacks->push_back(engine::Handle<BasePopup>(this));
    if (!refStacks->empty() && refStacks->back().Get()) {
        ChangeSortOrder(refStacks->back()->mSortOrder + 1);
    }
    // The exact comparison holds because waitTime is either untouched or a sum of 0.5 steps, which
    // a float stores exactly.
    if (waitTime == 0.0f) {
        AnimateShow();
    } else {
        StartRoutine(RunMethod(waitTime, &BasePopup::AnimateShow));
    }
    if (Manager()) Manager()->OnPopupOpen(this);
}

void BasePopup::Queue(Action action) {
    // Stored before the manager is asked, because OderPopup may call ActivePopup at once.
    InitAction = std::move(action);
    if (Manager()) Manager()->OderPopup(this);
}

void BasePopup::ActivePopup() {
    if (InitAction) InitAction();
    Show({}, true, {});
}

void BasePopup::Reshow() {
    AnimateShow();
}

void BasePopup::AnimateShow() {
    auto* animation = GetComponent<AnimationPopup>();
    if (!animation) return;
    const float t = animation->Show();
    StartRoutine(RunMethod(t, &BasePopup::OnShowFinish));
    // The manager reads this popup's child position here, so ChangeSortOrder must already have
    // run.
    if (Manager()) Manager()->ChangeTransparentOrder(mTransform, true);
}

void BasePopup::OnShowFinish() {
    if (showCompletedCallback) showCompletedCallback();
}

void BasePopup::Hide() {
    if (!isShowed) return;
    // Cleared before the motion starts, so a second Hide during the motion returns early and does
    // not schedule another Destroy.
    isShowed = false;
    AnimateHide();
}

void BasePopup::Hide(Action hideCompleted) {
    if (Manager()) Manager()->OnPopupClose(this);
    // Stored before Hide, because Destroy picks it up when the motion ends.
    hideCompletedCallback = std::move(hideCompleted);
    Hide();
}

void BasePopup::AnimateHide() {
    auto* animation = GetComponent<AnimationPopup>();
    if (!animation) return;
    const float t = animation->Hiden();
    StartRoutine(RunMethod(t, &BasePopup::Destroy));
    if (Trace::enabled()) Trace::Emit("popup_closed", {{"popup", PopupName()}});
    // Told at the start of the motion, so a queued popup can open while this one still fades.
    if (Manager()) Manager()->OnPopupClose(this);
}

void BasePopup::Destroy() {
    if (refStacks && StackContains(this)) refStacks->pop_back();
    // Moved to a local so the run below does not depend on the field, which the callback may set
    // again.
    Action hideCompleted = std::move(hideCompletedCallback);
    engine::Transform* transformBefore = mTransform;
    if (gameObject().activeSelf()) {
        // Taken out of the popup parent now, so the backdrop below sees the children that
        // stay; the object itself goes at the frame's flush point.
        transform().SetParent(nullptr, false);
        engine::GameObject::Destroy(&gameObject());
    }
    // Run before the backdrop is placed, so a popup that the callback creates is already among the
    // children counted there.
    if (hideCompleted) hideCompleted();
    if (Manager()) {
        Manager()->ChangeTransparentOrder(transformBefore, false);
        Manager()->ResetOrder();
    }
}

void BasePopup::ForceHideAllCurrent(float& waitTime) {
    while (refStacks && !refStacks->empty()) {
        engine::Handle<BasePopup> top = refStacks->back();
        // Popped before Hide, so the loop ends and the later Destroy no longer finds this popup on
        // the stack; otherwise it would pop the new popup pushed meanwhile. The hides start
        // together while the wait adds up: two popups give 1.0 s.
        refStacks->pop_back();
        waitTime += kForcedHideSeconds;
        if (BasePopup* popup = top.Get()) popup->Hide();
    }
}

void BasePopup::ChangeSortOrder(int newSortOrder) {
    if (newSortOrder == -1) return;
    transform().SetSiblingIndex(static_cast<size_t>(std::max(0, newSortOrder)));
    // Keeps the number asked for, even where the child list is shorter and the real position is
    // lower.
    mSortOrder = newSortOrder;
}

// Empties the stack from the top into temp, then refills it from the bottom with consecutive
// orders. With orders 3, 5, 7 and `order` 5, the first keeps 3, the one at 7 becomes 4, and the
// lifted one goes on top with 5.
void BasePopup::MoveElementToTopStack(PopupStack& stack, int order) {
    PopupStack temp;
    engine::Handle<BasePopup> lifted;
    int running = 0;
    while (!stack.empty()) {
        engine::Handle<BasePopup> popup = stack.back();
        stack.pop_back();
        if (popup && popup->mSortOrder == order) {
            // The last such one found wins; one seen earlier goes back among the others.
            if (lifted) {
                temp.push_back(lifted);
                running = lifted->mSortOrder;
            }
            lifted = popup;
            continue;
        }
        temp.push_back(popup);
        // Overwritten on the way down, so it ends as the order of the lowest live popup that is
        // not lifted.
        if (popup) running = popup->mSortOrder;
    }
    while (!temp.empty()) {
        engine::Handle<BasePopup> popup = temp.back();
        temp.pop_back();
        if (popup) popup->ChangeSortOrder(running);
        // A handle whose popup is gone keeps its place and uses up a number.
        stack.push_back(popup);
        running += 1;
    }
    if (lifted) {
        lifted->ChangeSortOrder(running);
        stack.push_back(lifted);
    }
}

engine::Routine BasePopup::RunMethod(float seconds, void (BasePopup::*method)()) {
    co_await engine::WaitForSecondsRealtime(seconds);
    (this->*method)();
}

}  // namespace VelPlugins
