#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"

namespace engine {
class CaptureJob;
}
class StoreHouseScreenCapture;

// The picture a capture writes, in the persistent data folder; the share sheet gets its full
// path.
inline constexpr const char* kScreenshotFile = "screenshotmygame.png";
std::filesystem::path ScreenshotPath();

// Shares a won level as a picture: shows the still view of the level with a copy of the win
// panel; its share button takes a screenshot of that screen and hands it to the share sheet.
class CapturePopup : public engine::Component {
public:
    static CapturePopup* Instance();
    void Awake() override;

    StoreHouseScreenCapture* SHSC = nullptr;
    // What shows and hides (the popup's own object stays, so its share routine runs on).
    engine::Handle<engine::GameObject> panel;
    // A hint hidden before the screenshot is taken, so the picture does not show it; it also
    // says, in one line, where the desktop saves the picture.
    engine::Handle<engine::GameObject> txtContinue;

    // Called by the win popup's share button.
    void Show();
    // The popup's share button.
    void ShareNow();
    // Hides the popup if it is showing.
    void CallBackShare();

    bool showing() const { return _showing; }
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

    bool _showing = false;
    std::shared_ptr<engine::CaptureJob> _job;
    double _giveUpAt = 0.0;
    double _giveUpAtWall = 0.0;
    static inline engine::Handle<CapturePopup> _instance;
};
