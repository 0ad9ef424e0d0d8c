// The game's one door to the ad service. For now no ad service stands behind it: every unit
// answers "not ready", so rewarded videos and interstitials are never shown, and the banner is
// only a flag. The calls still send their analytics and attribution events in the order the ad
// flows need, so the event trace of a play already has its final shape. One ad manager lives
// for the whole run (kept across scene loads); later copies destroy themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "services/reward_source.hpp"

// The ad mediation service as the ad manager sees it. None is installed yet on the desktop; a
// test (or the stand-in to come) installs one with AdsManager::UseService.
class IAdService {
public:
    virtual ~IAdService() = default;
    virtual bool IsRewardedReady() const = 0;
    virtual bool IsInterstitialReady() const = 0;
    // Shows the ready rewarded video. The service then reports back through the ad manager's
    // OnRewarded... operations, on the main thread: the reward (if earned) before the close.
    virtual void ShowRewarded() {}
};

class AdsManager : public engine::Component {
public:
    // Puts `service` behind every ad manager (null: none, every unit answers "not ready").
    static void UseService(std::shared_ptr<IAdService> service);

    // Seconds that must pass between interstitials on the lose popup's path.
    static constexpr double kInterstitialSpacing = 15.0;

    // The single live ad manager; made (and kept across scene loads) when there is none.
    static AdsManager* _this();

    // Source of the last rewarded request.
    RewardSource rewardRequest = RewardSource::Saveme;
    // Set when the reward of the current rewarded video was earned; cleared at each ShowReward.
    bool isRewarded = false;
    // Rewarded loads that failed in a row.
    std::int32_t rewardedRetryAttempt = 0;
    // Game time of the last interstitial display; far enough back that the first one is never
    // held back.
    float lastTimeShowIntertitials = -45.0f;
    // The stored reward callback; may be empty.
    std::function<void()> onCallBack;

    // Sends "ad_reward_call" and af_rewarded_ad_eligible, asks whether a rewarded video is
    // ready and, when not, sends "ad_reward_fail ". Returns the answer.
    bool IsVideoRewardedAvailble();
    // Stores the request and callback; true when a video was started. `onNoReward`, when
    // given, runs instead of `onReward` when that video closes without its reward or fails to
    // display (so a caller can take back what it offered before the video).
    bool ShowReward(RewardSource rewardRequest, std::function<void()> onReward,
                    std::function<void()> onNoReward = {});
    // What the ad service reports about the rewarded video it shows.
    void OnRewardReceived();
    // The video closed: runs the stored callback when its reward was earned.
    void OnRewardedHidden();
    void OnRewardedDisplayFailed(int errorCode);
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

    void Awake() override;

private:
    bool RewardedReady() const { return _service && _service->IsRewardedReady(); }
    bool InterstitialReady() const { return _service && _service->IsInterstitialReady(); }
    static inline std::shared_ptr<IAdService> _service;

    // Runs the no-reward callback of the current video, if any, once.
    void EndWithoutReward();

    std::function<void()> _onNoReward;
    static inline engine::Handle<AdsManager> _live;
    bool _bannerVisible = false;
};
