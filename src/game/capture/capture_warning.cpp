/*
 * Logs first, so the failure is recorded even when there is no popup instance.
 */
#include "game/capture/capture_warning.hpp"

#include <spdlog/spdlog.h>

#include "ui/popups/save_me_popup.hpp"

void ShowCaptureWarning(const std::string& text) {
    spdlog::warn("{}", text);
    if (auto* warning = VelPlugins::PopupWarning::Instance()) warning->Show(text);
}
