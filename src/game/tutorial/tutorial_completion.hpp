#pragma once

// The popup that closes the tutorial is the completion popup of the screens
// (VelPlugins::CompletePopup, ui/popups/result_popups.hpp); its button marks the tutorial done.

// True once the tutorial has been completed on this machine.
bool TutorialCompleted();
