#pragma once

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Text;
}

// The step's short text at the top of the tutorial's screen. It follows the controller's step
// and goes when the tutorial ends.
class TutorialHints : public engine::Component {
public:
    engine::Text* label = nullptr;
    engine::Handle<engine::GameObject> panel;

    void Update() override;

private:
    int _shown = -2;
};
