#include "game/capture/capture_warning.hpp"

#include <spdlog/spdlog.h>

#include "common/trace.hpp"

void ShowCaptureWarning(const std::string& text) {
    spdlog::warn("{}", text);
    if (Trace::enabled()) Trace::Emit("popup", {{"popup", "warning"}, {"text", text}});
}
