#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"

namespace engine {
class Canvas;
}

// How a tutorial step lifts one control above the rest of the screen: the control gets a
// canvas of its own (which also makes it take touches on its own), there from the frame after
// it is added; the step then has it override its parents' sorting and draw above everything
// else. Putting it back takes the canvas away again (it is switched off: the control draws
// and takes touches with its parents once more). This marker keeps the canvas and the sorting
// layer it was given.
class LiftedCanvas : public engine::Component {
public:
    engine::Canvas* canvas = nullptr;
    std::string sortingLayerName;

    void Start() override { _ready = true; }
    bool ready() const { return _ready && enabled(); }

private:
    bool _ready = false;
};

namespace TutorialLift {

void Lift(engine::GameObject& control);
// The canvas added by Lift exists (from the frame after Lift on).
bool IsLifted(const engine::GameObject& control);
void SetSorting(engine::GameObject& control, int order, std::string_view layer);
void PutBack(engine::GameObject& control);
// The sorting order `control` draws at: its own canvas's when lifted and sorted, else 0.
int SortingOrderOf(const engine::GameObject& control);

// Places a UI element by its anchored position (canvas units, from its anchor).
void SetAnchoredPosition(engine::GameObject& element, engine::Vec2 anchored);
engine::Vec2 AnchoredPositionOf(const engine::GameObject& element);

}  // namespace TutorialLift
