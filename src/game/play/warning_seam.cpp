/*
 * Counts warnings and holds a copy of the latest text in file-level state; the view from last()
 * holds only until the next Show or Reset.
 */
#include "game/play/warning_seam.hpp"

#include <string>

#include "common/trace.hpp"

namespace {
int g_count = 0;
std::string g_last;
}  // namespace

void WarningSeam::Show(std::string_view text) {
    ++g_count;
    g_last = std::string(text);
    if (Trace::enabled()) Trace::Emit("popup", {{"popup", "warning"}, {"text", g_last}});
}

int WarningSeam::shownCount() {
    return g_count;
}

std::string_view WarningSeam::last() {
    return g_last;
}

void WarningSeam::Reset() {
    g_count = 0;
    g_last.clear();
}
