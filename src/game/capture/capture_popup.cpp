/*
 * Runs the share screen from opening to result. Show builds the still view and opens the popup;
 * ShareNow hides the hint and starts Sharing, a routine that requests a screenshot, waits over
 * several frames for the file and then either warns or opens the share sheet. The popup is hidden
 * on both outcomes, before the warning or the sheet appears.
 */
#include "game/capture/capture_popup.hpp"

#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdlib>

#include "common/trace.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/screen_capture.hpp"
#include "engine/platform/share_sheet.hpp"
#include "game/capture/capture_warning.hpp"
#include "game/capture/store_house_screen_capture.hpp"
#include "game/capture/win_popup_screen_capture.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/progress/player_data.hpp"
#include "services/ads_manager.hpp"
#include "services/services_config.hpp"

namespace {

// Steady clock, so changes to the system time don't affect it; its zero point is arbitrary and
// only differences mean something.
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::filesystem::path ScreenshotPath() {
    return ServicesDataFolder() / kScreenshotFile;
}

std::string CapturePopup::WhereLine() {
    std::filesystem::path folder = engine::ShareSheet::Current().SavesInto();
    if (folder.empty()) return {};
    std::string shown = folder.string();
    if (const char* home = std::getenv("HOME");
        home && home[0] == '/' && shown.rfind(home, 0) == 0) {
        shown = "~" + shown.substr(std::string(home).size());
    }
    return "Share saves the picture in " + shown;
}

void CapturePopup::Show() {
    if (AdsManager* ads = AdsManager::_this()) ads->ToggleBanner(false);
    if (SHSC) SHSC->Generate();
    if (WPSC) WPSC->Show();
    // ShareNow switches the hint off and nothing there switches it back on, so it is restored for
    // the next showing.
    if (txtContinue) txtContinue->SetActive(true);
    BasePopup::Show({}, true, {});
}

void CapturePopup::ShareNow() {
    if (txtContinue) txtContinue->SetActive(false);
    StartRoutine(Sharing());
}

void CapturePopup::CallBackShare() {
    // The popup may have been closed while Sharing was waiting.
    if (isShowed) Hide();
}

void CapturePopup::Warn(const std::string& text, const std::string& why) {
    spdlog::warn("share: {}", why);
    ShowCaptureWarning(text);
}

engine::Routine CapturePopup::Sharing() {
    const std::filesystem::path file = ScreenshotPath();
    _job = engine::ScreenCapture::CaptureScreenshot(file);
    co_await engine::WaitForEndOfFrame{};
    co_await engine::WaitForSecondsRealtime(1.5f);
    // The picture is written beside the frame loop; give it a little longer, never for ever.
    _giveUpAt = engine::Time::unscaledTime() + kMaxExtraWait;
    _giveUpAtWall = WallSeconds() + kMaxExtraWait;
    // Ends when the job leaves Pending or when both clocks have passed their limits. With the
    // frame clock at ten times real speed, its 5 seconds are over after half a second, yet the
    // wait goes on until the wall clock has counted 5 too.
    co_await engine::WaitUntil([this] {
        return _job->state() != engine::CaptureJob::State::Pending ||
               (engine::Time::unscaledTime() >= _giveUpAt && WallSeconds() >= _giveUpAtWall);
    });
    // Read once, so the trace and the branch below agree even if the write finishes in between.
    // Pending here means the wait timed out, and then error() is not asked.
    const engine::CaptureJob::State state = _job->state();
    if (Trace::enabled()) {
        Trace::Emit("capture", {{"file", file.filename().string()},
                                {"written", state == engine::CaptureJob::State::Written},
                                {"error", state == engine::CaptureJob::State::Pending
                                              ? std::string("the picture took too long to write")
                                              : _job->error()}});
    }
    if (state != engine::CaptureJob::State::Written) {
        CallBackShare();
        Warn("Could not save the picture!", state == engine::CaptureJob::State::Pending
                                                ? "the picture took too long to write"
                                                : _job->error());
        co_return;
    }

    engine::NativeShare share;
    // No co_await follows the hiding, here or in the failure branch, so the rest runs in the same
    // step. A wait added below would resume on a hidden popup.
    CallBackShare();
    share.SetCallback({});
    int level = PlayerData::Instance ? PlayerData::Instance->MapPlay.level : 0;
    share.SetTitle("Title")
        .SetText("Text")
        .AddLink(ServicesConfig::Current().share.link)
        .AddFile(file)
        .SetSubject("nightshift-level-" + std::to_string(level + 1));
    engine::ShareOutcome outcome = share.Share();
    if (Trace::enabled()) {
        Trace::Emit("share", {{"shared", outcome.shared},
                              {"saved_as", outcome.where.filename().string()},
                              {"error", outcome.error}});
    }
    if (!outcome.shared) Warn("Could not share the picture!", outcome.error);
}
