#pragma once

#include <functional>

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Transform;
}

namespace VelPlugins {

class BasePopup;
class PopupManagerVel;

using Action = std::function<void()>;
// The showing popups, bottom first: the top is the last one shown.
using PopupStack = std::vector<engine::Handle<BasePopup>>;

// Base of every dialog. A popup is a copy of its template under the manager's popup parent;
// it shows (pushed on the stack, drawn over the others, the backdrop just under it), hides
// with its animation, and is destroyed when the hide ends. The next access makes a new copy.
// Its waits count real time, so popups open and close while the game is paused.
class BasePopup : public engine::Component {
public:
    // True from the start of a show until a hide begins.
    bool isShowed = false;
    // The popup's child position as last set by the framework.
    int mSortOrder = 0;
    engine::Transform* mTransform = nullptr;
    // The overlay flag of the current show: false hides every other showing popup first.
    bool overlay = true;
    // The manager's stack, shared by all popups.
    PopupStack* refStacks = nullptr;
    Action hideCompletedCallback;
    Action showCompletedCallback;
    // Run just before a queued popup is shown.
    Action InitAction;

    // Takes its transform, its child position and the manager's stack.
    void Awake() override;
    virtual void Hide();
    // Stores the callback (also when not showing), tells the close listeners, then Hide().
    void Hide(Action hideCompleted);

    // Shows the popup; see the framework notes in popup_manager_vel.hpp.
    void Show(Action showCompleted = {}, bool overlayOthers = true, Action hideCompleted = {});
    // Waits until no popup shows, then runs `action` and shows this one.
    void Queue(Action action);
    // Runs InitAction, then shows with no callbacks over the others.
    void ActivePopup();
    // Replays the show animation.
    void Reshow();
    // For a close button.
    void OnCloseClick() { Hide(); }

    bool IsShowed() const { return isShowed; }
    int SortOrder() const { return mSortOrder; }
    // Moves the popup to child position `newSortOrder` (past the end: last); -1 does nothing.
    void ChangeSortOrder(int newSortOrder);

    // Renumbers the stack from its lowest order up and lifts the popup whose order is `order`
    // to the top.
    static void MoveElementToTopStack(PopupStack& stack, int order);

    // The name the trace gives this popup ("win"), and what else its trace line tells.
    virtual const char* PopupName() const { return "popup"; }
    virtual void TraceFields(nlohmann::ordered_json& fields) const { (void)fields; }

protected:
    // Real-time wait, then `method` on this popup. Popups use it for every wait of theirs.
    engine::Routine RunMethod(float seconds, void (BasePopup::*method)());

private:
    void AnimateShow();
    void AnimateHide();
    void OnShowFinish();
    void Destroy();
    void ForceHideAllCurrent(float& waitTime);
    bool StackContains(const BasePopup* popup) const;
};

}  // namespace VelPlugins
