#pragma once

#include <string>

// Tells the player in one line that a capture or share failed. Until the warning popup is on
// screen it is written to the log and the trace.
void ShowCaptureWarning(const std::string& text);
