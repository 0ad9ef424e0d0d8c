#pragma once

#include <string>

// Tells the player in one line that a capture or share failed: the log and the warning popup.
void ShowCaptureWarning(const std::string& text);
