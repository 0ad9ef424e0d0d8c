#pragma once

#include <functional>
#include <string_view>

#include "engine/core/routine.hpp"
#include "ui/popups/singleton_popup.hpp"

namespace engine {
class Image;
class SkeletonAnimation;
class Text;
}  // namespace engine

namespace VelPlugins {

// The one offer to revive after a loss, paid by a rewarded video, with a visible countdown:
// accept by the button, or the count runs out and the loss stands (the lose popup opens).
class SaveMePopup : public SingletonPopup<SaveMePopup> {
public:
    // The countdown number.
    engine::Text* tmeshTime = nullptr;
    // The animated face; its animation "1" plays once as the popup opens.
    engine::SkeletonAnimation* skeEmoji = nullptr;
    // Seconds left; counts down to -1. A fresh copy starts at 5 at each offer.
    int time = 5;
    // The ring round the face, emptying with the seconds (template content).
    engine::Image* ring = nullptr;

    // The face's animation, played once on track 0 when the popup opens.
    static constexpr const char* kEmojiAnimation = "1";

    void Show();
    // The accept button.
    void SaveMe();
    const char* PopupName() const override { return "saveme"; }

    // The video's reward: revive the hero, or open the lose popup when that cannot be done.
    static void Revive();
    // The video closed before its end (or failed to play): the loss stands.
    static void LossStands();

private:
    engine::Routine CountDownHiden();
};

// A one-line message box for short failures (no internet, no video).
class PopupWarning : public SingletonPopup<PopupWarning> {
public:
    engine::Text* tmeshWarning = nullptr;

    // Shows `content` unchanged; while up already, replaces the text and replays the motion.
    void Show(std::string_view content);
    // The same, but its button leads home (a level that cannot be played).
    void ShowWithWayHome(std::string_view content);
    // The close button (home, when shown with a way home).
    void Hiden();
    // Told whether the button leads home, so the template can name it.
    std::function<void(bool home)> onWayHome;
    bool wayHome = false;
    const char* PopupName() const override { return "warning"; }
    void TraceFields(nlohmann::ordered_json& fields) const override;
};

}  // namespace VelPlugins
