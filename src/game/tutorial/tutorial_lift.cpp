#include "game/tutorial/tutorial_lift.hpp"

namespace TutorialLift {
namespace {

// Reference-canvas pixels a world unit: 1920 pixels over the 16 units the camera shows.
constexpr float kCanvasUnitsPerWorldUnit = 120.0f;

}  // namespace

void Lift(engine::GameObject& control) {
    if (auto* canvas = control.GetComponent<LiftedCanvas>()) {
        canvas->overrideSorting = false;
        canvas->SetEnabled(true);
        return;
    }
    control.AddComponent<LiftedCanvas>();
}

bool IsLifted(const engine::GameObject& control) {
    const auto* canvas = control.GetComponent<LiftedCanvas>();
    return canvas && canvas->ready();
}

void SetSorting(engine::GameObject& control, int order, std::string_view layer) {
    if (auto* canvas = control.GetComponent<LiftedCanvas>()) {
        canvas->overrideSorting = true;
        canvas->sortingOrder = order;
        canvas->sortingLayerName = std::string(layer);
    }
}

void PutBack(engine::GameObject& control) {
    if (auto* canvas = control.GetComponent<LiftedCanvas>()) {
        canvas->overrideSorting = false;
        canvas->SetEnabled(false);
    }
}

int SortingOrderOf(const engine::GameObject& control) {
    const auto* canvas = control.GetComponent<LiftedCanvas>();
    return canvas && canvas->enabled() && canvas->overrideSorting ? canvas->sortingOrder : 0;
}

void SetAnchoredPosition(engine::GameObject& element, engine::Vec2 anchored) {
    element.transform().SetLocalPosition(
        {anchored.x / kCanvasUnitsPerWorldUnit, anchored.y / kCanvasUnitsPerWorldUnit, 0.0f});
}

engine::Vec2 AnchoredPositionOf(const engine::GameObject& element) {
    engine::Vec3 p = element.transform().localPosition();
    return {p.x * kCanvasUnitsPerWorldUnit, p.y * kCanvasUnitsPerWorldUnit};
}

}  // namespace TutorialLift
