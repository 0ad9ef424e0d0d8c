#pragma once

#include "engine/core/component.hpp"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// Draws what the desktop ad service shows, over everything: the banner strip at the top and
// the full-screen cards (interstitial and rewarded) with their countdown and close button;
// and the rating dialog of the desktop review service. Every card is the game's own: tips
// and its other levels.
class DesktopAdView : public engine::Component {
public:
    // The canvas order of the view: above the popups.
    static constexpr int kCanvasOrder = 1000;

    engine::GameObject* banner = nullptr;
    engine::Text* bannerText = nullptr;
    engine::GameObject* card = nullptr;
    engine::Text* cardTitle = nullptr;
    engine::Text* cardBody = nullptr;
    engine::Text* cardCount = nullptr;
    engine::GameObject* cardClose = nullptr;
    engine::GameObject* rateDialog = nullptr;

    // Makes the view (kept across scene loads) unless it exists.
    static void Ensure();
    void Update() override;
    // The close button of the card.
    void CloseCard();
    // A star (1..5) or "Not now" (0) in the rating dialog.
    void Rate(int stars);

    // The game's own card texts.
    static const char* CardTitle(int content, bool rewarded);
    static const char* CardBody(int content);
    static const char* BannerText(int content);

private:
    int _shownContent = -1;
    int _shownSeconds = -1;
    int _shownBanner = -1;
};
