#pragma once

// The popup that closes the tutorial is the completion popup of the screens
// (VelPlugins::CompletePopup, ui/popups/result_popups.hpp); its button marks the tutorial done.

// True once the tutorial has been completed on this machine.
bool TutorialCompleted();

// The tutorial played again from the home screen: its completion popup leads home and leaves
// the "Tutorials" key as it is. Set by the home screen's button, cleared when home starts.
struct TutorialLaunch {
    static inline bool fromHome = false;
};
