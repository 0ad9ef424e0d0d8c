/*
 * Counts popup openings and keeps the latest kind in file-wide state, sending each opening to the
 * trace when tracing is on. Reset restores the starting values.
 */
#include "game/play/result_popups.hpp"

#include "common/trace.hpp"

namespace {
int g_opened = 0;
ResultPopup g_last = ResultPopup::Lose;
}  // namespace

const char* ResultPopupName(ResultPopup popup) {
    switch (popup) {
        case ResultPopup::Win:
            return "win";
        case ResultPopup::Lose:
            return "lose";
        case ResultPopup::SaveMe:
            return "saveme";
        case ResultPopup::Complete:
            return "complete";
    }
    return "?";
}

void ResultPopups::Open(ResultPopup popup) {
    ++g_opened;
    g_last = popup;
    if (Trace::enabled()) Trace::Emit("popup", {{"popup", ResultPopupName(popup)}});
}

int ResultPopups::openedCount() {
    return g_opened;
}
// Lose is also the value before anything has opened; openedCount() tells the two apart.
ResultPopup ResultPopups::last() {
    return g_last;
}
void ResultPopups::Reset() {
    g_opened = 0;
    g_last = ResultPopup::Lose;
}
