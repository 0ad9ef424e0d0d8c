/*
 * Raises a control above the screen by giving it its own canvas, and undoes that by switching the
 * canvas off. The order is Lift, a wait until IsLifted, SetSorting, and later PutBack. The
 * LiftedCanvas marker carries the canvas pointer between these calls, and both components stay on
 * the control for the next Lift to reuse.
 */
#include "game/tutorial/tutorial_lift.hpp"

#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"

namespace TutorialLift {

void Lift(engine::GameObject& control) {
    auto* marker = control.GetComponent<LiftedCanvas>();
    if (!marker) marker = control.AddComponent<LiftedCanvas>();
    marker->SetEnabled(true);
    if (!marker->canvas) marker->canvas = control.AddComponent<engine::Canvas>();
    // Sorting stays with the parents until SetSorting, which the controller calls once IsLifted
    // holds.
    marker->canvas->overrideSorting = false;
    marker->canvas->SetEnabled(true);
}

bool IsLifted(const engine::GameObject& control) {
    const auto* marker = control.GetComponent<LiftedCanvas>();
    // The marker's ready flag is set in its Start and never cleared, so a first lift waits for it
    // while a repeated one counts at once.
    return marker && marker->ready() && marker->canvas && marker->canvas->enabled();
}

void SetSorting(engine::GameObject& control, int order, std::string_view layer) {
    auto* marker = control.GetComponent<LiftedCanvas>();
    if (!marker || !marker->canvas) return;
    marker->canvas->overrideSorting = true;
    marker->canvas->sortingOrder = order;
    marker->sortingLayerName = std::string(layer);
}

void PutBack(engine::GameObject& control) {
    auto* marker = control.GetComponent<LiftedCanvas>();
    // A control that was never lifted is left as it is.
    if (!marker) return;
    if (marker->canvas) {
        marker->canvas->overrideSorting = false;
        marker->canvas->SetEnabled(false);
    }
    marker->SetEnabled(false);
}

int SortingOrderOf(const engine::GameObject& control) {
    const auto* marker = control.GetComponent<LiftedCanvas>();
    if (!marker || !marker->enabled() || !marker->canvas || !marker->canvas->enabled() ||
        !marker->canvas->overrideSorting) {
        return 0;
    }
    return marker->canvas->sortingOrder;
}

void SetAnchoredPosition(engine::GameObject& element, engine::Vec2 anchored) {
    if (auto* rect = element.GetComponent<engine::RectTransform>()) {
        rect->SetAnchoredPosition(anchored);
    } else {
        // An element without a RectTransform is placed by its local position, with z set to 0.
        element.transform().SetLocalPosition({anchored.x, anchored.y, 0.0f});
    }
}

engine::Vec2 AnchoredPositionOf(const engine::GameObject& element) {
    if (auto* rect = element.GetComponent<engine::RectTransform>()) return rect->anchoredPosition();
    engine::Vec3 p = element.transform().localPosition();
    return {p.x, p.y};
}

}  // namespace TutorialLift
