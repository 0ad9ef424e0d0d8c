#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/routine.hpp"
#include "ui/popups/singleton_popup.hpp"

namespace engine {
class CaptureJob;
}
class StoreHouseScreenCapture;
class WinPopupScreenCapture;

// The picture a capture writes, in the persistent data folder; the share sheet gets its full
// path.
inline constexpr const char* kScreenshotFile = "screenshotmygame.png";
std::filesystem::path ScreenshotPath();

// Shares a won level as a picture: shows the still view of the level with a copy of the win
// panel over the win popup; its share button takes a screenshot of that screen and hands it to
// the share sheet. A popup of the framework, over the others.
class CapturePopup : public VelPlugins::SingletonPopup<CapturePopup> {
public:
    StoreHouseScreenCapture* SHSC = nullptr;
    WinPopupScreenCapture* WPSC = nullptr;
    // The hint and the popup's buttons, hidden before the screenshot is taken so the picture
    // does not show them; the hint also says, in one line, where the desktop saves the picture.
    engine::GameObject* txtContinue = nullptr;

    // Called by the win popup's share button.
    void Show();
    // The popup's share button.
    void ShareNow();
    // Hides the popup if it is showing.
    void CallBackShare();

    bool showing() const { return isShowed; }
    const char* PopupName() const override { return "capture"; }
    // The one line telling where a share will be saved ("" for a system sheet).
    static std::string WhereLine();

    // Real seconds the share waits for the picture file after the first 1.5, before it gives
    // up with a warning: a write that never finishes must not hold the popup for ever. Counted
    // on the frame clock and on the wall clock both, so a loop driven faster than real time
    // (tests, replays) does not give up on a write that is simply still running.
    static constexpr float kMaxExtraWait = 5.0f;

private:
    engine::Routine Sharing();
    void Warn(const std::string& text, const std::string& why);

    std::shared_ptr<engine::CaptureJob> _job;
    double _giveUpAt = 0.0;
    double _giveUpAtWall = 0.0;
};
