// The popup framework. One manager (kept for the whole run) owns the canvas that holds every
// popup, the backdrop drawn just under the top popup, the templates of the popups and the
// stack of those showing.
//
// Drawing order is child order under the popup parent: a later child is drawn over an earlier
// one, and a popup's sort order is its child position. Showing a popup:
//   1. tells the open listeners;
//   2. a popup already showing replays its show motion and, when it is not the top of a stack
//      of two or more, is lifted to the top (the stack renumbered from its lowest order); done;
//   3. otherwise takes the callbacks and the overlay flag and counts as shown;
//   4. with overlay false, every popup showing is popped and hidden first (0.5 s each, added
//      to the wait before this one animates);
//   5. is pushed, and placed at the top popup's order + 1 (so its own order grows by one on
//      every fresh show; past the end means last);
//   6. animates at once, or after the wait in real time; the show callback runs when the
//      motion's main part ends; the backdrop moves just under it;
//   7. tells the open listeners again.
// Hiding starts the hide motion and tells the close listeners; when it ends the popup leaves
// the stack, is destroyed, runs its hide callback, and the backdrop moves under the last
// remaining child (or switches off when only it is left) and the canvas order is restored.
#pragma once

#include <deque>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "ui/popups/base_popup.hpp"
#include "ui/popups/popup_event.hpp"

namespace engine {
class Canvas;
}

namespace VelPlugins {

class PopupManagerVel : public engine::Component {
public:
    // A popup template: the object template that builds it, and the popup class it holds.
    struct PopupTemplate {
        std::string path;
        std::type_index type;
    };

    PopupEventList EvtPopupOpen;
    PopupEventList EvtPopupClose;
    engine::Canvas* canvas = nullptr;
    // Whether the backdrop is switched on under the top popup.
    bool usingDefaultTransparent = true;
    std::vector<PopupTemplate> templates;
    // The backdrop, a child of `parent`.
    engine::GameObject* transparent = nullptr;
    engine::GameObject* blocker = nullptr;
    engine::Transform* mTransparentTrans = nullptr;
    PopupStack popupStacks;
    engine::Transform* parent = nullptr;
    int defaultSortingOrder = 0;
    std::deque<engine::Handle<BasePopup>> popupQueue;
    bool hasPopupShowing = false;

    // The single manager (null before one is made).
    static PopupManagerVel* Instance() { return _instance.Get(); }
    // Makes the manager's object with its popup parent and its backdrop (switched off), kept
    // across scene loads. The scene set-up dresses them (canvas, backdrop picture).
    static PopupManagerVel* Build();

    template <class T>
    static void RegisterTemplate(PopupManagerVel& manager, std::string path) {
        manager.templates.push_back({std::move(path), std::type_index(typeid(T))});
    }

    // A new copy of T's template under `parent`; null (and a log line) when T has none.
    template <class T>
    T* CheckInstancePopupPrebab() {
        engine::GameObject* copy = InstantiateTemplate(std::type_index(typeid(T)));
        return copy ? copy->GetComponent<T>() : nullptr;
    }
    // A copy of T's template that never shows: switched off from the start (none of its
    // components wakes) and outside the popup parent, for getting its drawing ready before a
    // real copy shows (engine::UiSystem::Prepare). Null when T has no template.
    template <class T>
    engine::GameObject* InstantiateUnseen() {
        return InstantiateUnseenTemplate(std::type_index(typeid(T)));
    }
    template <class T>
    static T* CreateNewInstance() {
        return Instance() ? Instance()->CheckInstancePopupPrebab<T>() : nullptr;
    }

    void ChangeTransparentOrder(engine::Transform* topPopupTransform, bool active);
    // Hides the top popup, or switches the backdrop off when none shows. True while the stack
    // holds a popup (a hiding one included).
    bool SequenceHidePopup();
    void CloseAllPopup();
    void SetSortingOrder(int order);
    void ResetOrder();
    int sortingOrder() const { return _sortingOrder; }
    // Shows `popup` now when none shows, else queues it (switched off) until one starts hiding.
    void OderPopup(BasePopup* popup);
    void Block();
    void Unblock();
    void OnPopupOpen(BasePopup* popup) { EvtPopupOpen.Raise(popup); }
    void OnPopupClose(BasePopup* popup) { EvtPopupClose.Raise(popup); }

    // The popup on top of the stack, or null.
    BasePopup* Top() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::GameObject* InstantiateTemplate(std::type_index type);
    engine::GameObject* InstantiateUnseenTemplate(std::type_index type);
    void HandlePopupClose(BasePopup* popup);

    static inline engine::Handle<PopupManagerVel> _instance;
    int _sortingOrder = 0;
    int _closeListener = 0;
};

}  // namespace VelPlugins
