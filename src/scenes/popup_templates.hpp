#pragma once

namespace VelPlugins {
class PopupManagerVel;
}

// Makes the popup manager of the run (its canvas over every scene, the backdrop) with the
// templates of every popup, unless it exists already.
void EnsurePopupManager();

// Registers the popup templates (object templates under "Popups/") on `manager`.
void RegisterPopupTemplates(VelPlugins::PopupManagerVel& manager);
