// The game's one door to the ad service. It starts the service, keeps one interstitial and one
// rewarded video loaded at all times, shows the banner on pauses and results, and reports every
// step of the ad flows to analytics and attribution. One ad manager lives for the whole run
// (kept across scene loads); later copies destroy themselves.
//
// Without an ad service (ads switched off, or a test that installs none) every unit answers
// "not ready": the calls still send their eligibility events, and nothing is ever shown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "services/ad_service.hpp"
#include "services/reward_source.hpp"

class AdsManager : public engine::Component, private IAdServiceListener {
public:
    // Puts `service` behind the ad managers made from now on (null: none). A live ad manager
    // that has started keeps the service it started with.
    static void UseService(std::shared_ptr<IAdService> service);
    static IAdService* service() { return _service.get(); }

    // Seconds that must pass between interstitials on the lose popup's path.
    static constexpr double kInterstitialSpacing = 15.0;
    // Longest wait between two load attempts after failures in a row (2, 4, ... 64 s).
    static constexpr int kMaxRetryExponent = 6;

    // The single live ad manager; made (and kept across scene loads) when there is none.
    static AdsManager* _this();

    // Source of the last rewarded request.
    RewardSource rewardRequest = RewardSource::Saveme;
    // Set when the reward of the current rewarded video was earned; cleared at each ShowReward.
    bool isRewarded = false;
    // Rewarded loads that failed in a row.
    std::int32_t rewardedRetryAttempt = 0;
    // Interstitial loads that failed in a row. A failed interstitial load backs off as the
    // rewarded one does: retrying every 0.1 s would spin for ever on a phone with no network.
    std::int32_t interstitialRetryAttempt = 0;
    // Game time of the last interstitial display; far enough back that the first one is never
    // held back.
    float lastTimeShowIntertitials = -45.0f;
    // The stored reward callback; may be empty.
    std::function<void()> onCallBack;
    // Run instead of the reward when the video of the last ShowReward closes before its end or
    // fails to display, so the caller can go on (a lost level still gets its result popup).
    std::function<void()> onNoReward;

    // Sends "ad_reward_call" and af_rewarded_ad_eligible, asks whether a rewarded video is
    // ready and, when not, sends "ad_reward_fail ". Returns the answer.
    bool IsVideoRewardedAvailble();
    // Stores the request and both callbacks; true when a video was started (then exactly one
    // of them runs when it ends). False starts nothing and runs nothing.
    bool ShowReward(RewardSource rewardRequest, std::function<void()> onReward,
                    std::function<void()> onClosedWithoutReward = {});
    // Sends af_inters_ad_eligible and "ad_inters_call", asks whether an interstitial is ready
    // and, when not, sends "ad_inters_fail". Returns the answer.
    bool IsInterstitialAvailble();
    // Shows an interstitial when one is ready (af_inters_api_called first); else nothing.
    void ShowInter();
    // Shows an interstitial when 15 s of game time have passed since the last one and one is
    // ready. The time test comes first: no events while the 15 s run.
    void ShowInterstitialWithCountDown();
    // true: sends af_ad_revenue, show_banner and "ad_banner", then shows the banner; false:
    // hides it, no events.
    void ToggleBanner(bool v);

    bool bannerVisible() const { return _bannerVisible; }
    // Whether a full-screen ad is up (from its displayed event to its close or failure).
    bool adShowing() const { return _adShowing; }
    // Whether the service has said it is initialised.
    bool initialized() const { return _initialized; }
    // The wait before the next load attempt after `failuresInARow` failures: 2^min(6, n) s.
    static float RetryDelay(int failuresInARow);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool RewardedReady() const;
    bool InterstitialReady() const;
    void LoadInterstitial();
    void LoadRewarded();
    engine::Routine IeLoadInterstitialAfter(float seconds);
    engine::Routine IeLoadRewardedAfter(float seconds);

    // IAdServiceListener
    void OnSdkInitialized() override;
    void OnInterstitialLoaded(const std::string& unit) override;
    void OnInterstitialLoadFailed(const std::string& unit, int errorCode) override;
    void OnInterstitialDisplayFailed(const std::string& unit, int errorCode) override;
    void OnInterstitialDisplayed(const std::string& unit) override;
    void OnInterstitialHidden(const std::string& unit) override;
    void OnRewardedLoaded(const std::string& unit) override;
    void OnRewardedLoadFailed(const std::string& unit, int errorCode) override;
    void OnRewardedDisplayFailed(const std::string& unit, int errorCode) override;
    void OnRewardedDisplayed(const std::string& unit) override;
    void OnRewardedClicked(const std::string& unit) override;
    void OnRewardedHidden(const std::string& unit) override;
    void OnRewardedReceived(const std::string& unit) override;

    static inline std::shared_ptr<IAdService> _service;
    static inline engine::Handle<AdsManager> _live;

    // The service this manager started; kept alive while the manager lives.
    std::shared_ptr<IAdService> _started;
    std::string _interstitialUnit;
    std::string _rewardedUnit;
    std::string _bannerUnit;
    bool _initialized = false;
    bool _bannerCreated = false;
    bool _bannerVisible = false;
    bool _adShowing = false;
};
