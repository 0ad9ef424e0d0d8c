#include "game/capture/capture_warning.hpp"

#include <spdlog/spdlog.h>

#include "game/play/warning_seam.hpp"

void ShowCaptureWarning(const std::string& text) {
    spdlog::warn("{}", text);
    WarningSeam::Show(text);
}
