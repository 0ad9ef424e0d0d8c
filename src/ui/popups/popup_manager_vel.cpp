/*
 * Keeps the single popup manager, builds popup copies from templates, places the backdrop and
 * releases queued popups. The popups fill and empty popupStacks themselves and call back here when
 * their motion starts and after they are destroyed. Those calls go to ChangeTransparentOrder,
 * which keeps hasPopupShowing up to date, and OderPopup reads that flag to show a popup or queue
 * it. The close event raised when a hide starts then lets the next queued popup in.
 */
#include "ui/popups/popup_manager_vel.hpp"

#include <spdlog/spdlog.h>

#include "engine/core/scene.hpp"
#include "engine/ui/canvas.hpp"

namespace VelPlugins {

PopupManagerVel* PopupManagerVel::Build() {
    // Holds the creation hooks back until the function ends, so Awake finds `transparent` already
    // set and can take its transform.
    engine::BuildScope scope;
    auto* root = engine::GameObject::Create("PopupManagerVel");
    auto* popups = engine::GameObject::Create("Popups");
    popups->transform().SetParent(&root->transform(), false);
    auto* backdrop = engine::GameObject::Create("Transparent");
    backdrop->transform().SetParent(&popups->transform(), false);
    backdrop->SetActive(false);
    auto* blocker = engine::GameObject::Create("Blocker");
    // A child of the root, not of the popup parent, so it does not count among the children by
    // which ChangeTransparentOrder places the backdrop.
    blocker->transform().SetParent(&root->transform(), false);
    blocker->SetActive(false);
    auto* manager = root->AddComponent<PopupManagerVel>();
    manager->parent = &popups->transform();
    manager->transparent = backdrop;
    manager->blocker = blocker;
    return manager;
}

void PopupManagerVel::Awake() {
    if (_instance && _instance.Get() != this) {
        // A second manager gives way to the first. The destruction is not immediate, which is why
        // Start checks the instance again.
        engine::GameObject::Destroy(&gameObject());
        return;
    }
    _instance = engine::Handle<PopupManagerVel>(this);
    mTransparentTrans = transparent ? &transparent->transform() : nullptr;
    if (canvas) _sortingOrder = canvas->sortingOrder;
    // The value ResetOrder goes back to after each popup is destroyed.
    defaultSortingOrder = _sortingOrder;
    gameObject().DontDestroyOnLoad();
}

void PopupManagerVel::Start() {
    if (_instance.Get() != this) return;
    _closeListener = EvtPopupClose.Add([this](BasePopup* popup) { HandlePopupClose(popup); });
    hasPopupShowing = false;
}

void PopupManagerVel::OnDestroy() {
    // Listener ids start at 1, so 0 means that Start never registered one, as in a second manager.
    if (_closeListener) EvtPopupClose.Remove(_closeListener);
    _closeListener = 0;
}

engine::GameObject* PopupManagerVel::InstantiateTemplate(std::type_index type) {
    for (const PopupTemplate& t : templates) {
        // The first template registered for a type wins; later ones of the same type are never
        // reached.
        if (t.type != type) continue;
        engine::GameObject* copy = nullptr;
        {
            // Placed under the popup parent before its hooks run, so a popup's creation hook
            // sees its child position there.
            engine::BuildScope scope;
            copy = engine::Templates::Instantiate(t.path);
            if (copy && parent) copy->transform().SetParent(parent, false);
        }
        return copy;
    }
    spdlog::error("no popup template for {}", type.name());
    return nullptr;
}

engine::GameObject* PopupManagerVel::InstantiateUnseenTemplate(std::type_index type) {
    for (const PopupTemplate& t : templates) {
        if (t.type != type) continue;
        engine::BuildScope scope;
        engine::GameObject* copy = engine::Templates::Instantiate(t.path);
        // Done while the scope is still open, before the hooks could run.
        if (copy) copy->SetActive(false);
        return copy;
    }
    return nullptr;
}

BasePopup* PopupManagerVel::Top() const {
    return popupStacks.empty() ? nullptr : popupStacks.back().Get();
}

void PopupManagerVel::ChangeTransparentOrder(engine::Transform* topPopupTransform, bool active) {
    if (!transparent || !parent) return;
    engine::Transform& backdrop = transparent->transform();
    if (active) {
        // Just under the popup: with the backdrop taken out of the list, that is the popup's
        // place when the backdrop was above it, one less when it was below.
        const size_t at = topPopupTransform ? topPopupTransform->GetSiblingIndex() : 0;
        const size_t backdropAt = backdrop.GetSiblingIndex();
        // With children backdrop, A, B and B on top, `at` is 2 and the backdrop goes to 1, giving
        // A, backdrop, B. From A, B, backdrop, `at` is 1 and is used as it is. The subtraction
        // cannot wrap, because `at` is above backdropAt, hence at least 1.
        backdrop.SetSiblingIndex(backdropAt < at ? at - 1 : at);
        transparent->SetActive(usingDefaultTransparent);
        hasPopupShowing = true;
        return;
    }
    // The backdrop is itself a child, so a count of 1 means no popup is left.
    if (parent->childCount() < 2) {
        transparent->SetActive(false);
        hasPopupShowing = false;
        return;
    }
    // With the backdrop and three popups the count is 4, so the backdrop goes to position 2 and
    // the last popup stays at 3.
    backdrop.SetSiblingIndex(parent->childCount() - 2);
    hasPopupShowing = true;
}

bool PopupManagerVel::SequenceHidePopup() {
    if (popupStacks.empty()) {
        if (transparent) transparent->SetActive(false);
        hasPopupShowing = false;
        return false;
    }
    // The popup stays on the stack while its motion runs; calling again in that time does nothing
    // more to it, as its Hide returns early.
    if (BasePopup* top = Top()) top->Hide();
    return !popupStacks.empty();
}

void PopupManagerVel::CloseAllPopup() {
    const size_t passes = popupStacks.size();
    for (size_t i = 0; i < passes; ++i) {
        if (BasePopup* top = Top()) top->Hide();
    }
    if (transparent) transparent->SetActive(false);
}

void PopupManagerVel::SetSortingOrder(int order) {
    _sortingOrder = order;
}

void PopupManagerVel::ResetOrder() {
    _sortingOrder = defaultSortingOrder;
}

void PopupManagerVel::OderPopup(BasePopup* popup) {
    if (!popup) return;
    // The flag stays set until the last popup is destroyed, so a popup ordered during the final
    // hide motion is queued.
    if (!hasPopupShowing) {
        popup->ActivePopup();
        return;
    }
    popup->gameObject().SetActive(false);
    popupQueue.push_back(engine::Handle<BasePopup>(popup));
}

void PopupManagerVel::Block() {
    if (blocker) blocker->SetActive(true);
}

void PopupManagerVel::Unblock() {
    if (blocker) blocker->SetActive(false);
}

void PopupManagerVel::HandlePopupClose(BasePopup*) {
    // Lets in one popup per close event, oldest first, and skips handles whose popup is gone.
    while (!popupQueue.empty()) {
        engine::Handle<BasePopup> next = popupQueue.front();
        popupQueue.pop_front();
        if (BasePopup* popup = next.Get()) {
            // Undoes the switching off done in OderPopup; it has to come before the show, which
            // starts routines on the popup.
            popup->gameObject().SetActive(true);
            popup->ActivePopup();
            return;
        }
    }
}

}  // namespace VelPlugins
