// The ad service of the desktop build: it really shows ads, but only the game's own cards (tips,
// its other levels), never anyone else's. A load is answered after a latency; a shown ad is a
// full-screen card that stops the game behind it (time scale 0) until the player closes it.
// The rewarded card counts down and gives its reward only when the count reaches 0; closing it
// earlier ends it without the reward. Failures (load, display, no fill) are switched on in
// config/services.json so the retry and back-off paths can be watched.
//
// The card and the banner are drawn by a view (src/ui/ads) that asks the service what to show;
// the service itself knows nothing of the UI, so tests drive it without one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/ad_service.hpp"
#include "services/services_config.hpp"

class DesktopAdService final : public IAdService {
public:
    // The error codes the desktop service answers with, as a mediation service would.
    static constexpr int kNoFill = 204;
    static constexpr int kNetworkError = -1009;
    static constexpr int kDisplayError = -23;

    enum class CardKind { Interstitial, Rewarded };
    struct Card {
        CardKind kind = CardKind::Interstitial;
        // Which of the game's own cards to show (the view picks its content by it).
        int content = 0;
        // Real time the card opened.
        double openedAt = 0.0;
        // Rewarded: seconds left of the countdown (0 once the reward is earned).
        float secondsLeft = 0.0f;
        bool rewardEarned = false;
        // Whether the close button answers yet.
        bool canClose = false;
    };

    explicit DesktopAdService(DesktopAdSettings settings);
    ~DesktopAdService() override;
    DesktopAdService(const DesktopAdService&) = delete;
    DesktopAdService& operator=(const DesktopAdService&) = delete;

    // The service in use, when it is this one (for the view); null otherwise.
    static DesktopAdService* Current();

    DesktopAdSettings& settings() { return _settings; }

    // IAdService
    void SetListener(IAdServiceListener* listener) override { _listener = listener; }
    void SetSdkKey(std::string_view) override {}
    void InitializeSdk() override;
    void LoadInterstitial(const std::string& unit) override;
    bool IsInterstitialReady(const std::string& unit) const override;
    void ShowInterstitial(const std::string& unit) override;
    void LoadRewarded(const std::string& unit) override;
    bool IsRewardedReady(const std::string& unit) const override;
    void ShowRewarded(const std::string& unit) override;
    void CreateBannerTopCenter(const std::string& unit) override;
    void ShowBanner(const std::string& unit) override;
    void HideBanner(const std::string& unit) override;

    // The card on screen, if any.
    const std::optional<Card>& card() const { return _card; }
    // The close button of the card: ends it (with the reward when it was earned).
    void CloseCard();
    bool bannerShown() const { return _bannerCreated && _bannerShown; }
    // Which of the game's own banners to show; changes each time the banner is shown.
    int bannerContent() const { return _bannerContent; }

    // Advances the latencies and the card's countdown; run once a frame (an engine hook).
    void Tick();

private:
    struct Unit {
        bool ready = false;
        bool loading = false;
        double answerAt = 0.0;
    };
    void StartLoad(Unit& unit);
    void Show(CardKind kind, Unit& unit);

    DesktopAdSettings _settings;
    IAdServiceListener* _listener = nullptr;
    int _hook = 0;
    bool _initPending = false;
    Unit _interstitial;
    Unit _rewarded;
    std::string _interstitialUnit;
    std::string _rewardedUnit;
    std::optional<Card> _card;
    float _timeScaleBefore = 1.0f;
    int _nextContent = 0;
    bool _bannerCreated = false;
    bool _bannerShown = false;
    int _bannerContent = 0;
    // Events wait for the next tick, so none arrives inside a call the listener made.
    std::vector<std::function<void(IAdServiceListener&)>> _events;
};
