/*
 * Polls the controller's step but touches the panel and label only when it changes. No controller
 * counts as -1; `_shown` starts at -2, so even that is applied on the first Update and hides the
 * panel.
 */
#include "game/tutorial/tutorial_hints.hpp"

#include "engine/ui/text.hpp"
#include "game/tutorial/tutorial_content.hpp"
#include "game/tutorial/tutorial_controller.hpp"

void TutorialHints::Update() {
    TutorialController* tutorial = TutorialController::_this.Get();
    const int step = tutorial ? tutorial->handPosIndex : -1;
    if (step == _shown) return;
    _shown = step;
    const bool shown = step >= 0 && step < static_cast<int>(TutorialContent::kSteps.size());
    if (panel) panel->SetActive(shown);
    if (shown && label) label->SetText(TutorialContent::kSteps[static_cast<size_t>(step)].text);
}
