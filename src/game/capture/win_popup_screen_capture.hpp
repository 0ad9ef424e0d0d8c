#pragma once

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "ui/popups/result_popups.hpp"

namespace VelPlugins {
class BasePopup;
}

// The copy of the win panel inside the capture popup: the level, the coins earned, the total
// and the rank, written as the win popup writes them, without its sound and interstitial. It
// is a part of the popup it is shown in (`popup`), so the win popup's accessor never finds it.
class WinPopupScreenCapture : public engine::Component, public VelPlugins::ResultPopupBase {
public:
    // The popup the copy is shown in; its buttons close it.
    VelPlugins::BasePopup* popup = nullptr;

    // Writes the rank, counts the coins up and writes the level, as the win popup does.
    void Show();
    // Home, closing the popups over the level.
    void Home();
    // The level scene again, without advancing the level.
    void NextLevel();

private:
    engine::Routine ShowRank();
    void HidePopups();
};
