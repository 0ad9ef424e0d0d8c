/*
 * Runs the ad flows as a chain of service events. Start hands the service its listener, key and
 * unit names; the initialised event then begins the first loads, and from there each load failure,
 * close or display failure leads to another load. Callers on the game side test readiness and
 * request a show, while the handlers further down carry the result back through the flags and the
 * two stored callbacks. Events carry only a unit name, so the reward's source and callbacks must
 * be stored before the video is requested.
 */
#include "services/ads_manager.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "common/trace.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "services/analytics_manager.hpp"
#include "services/attribution_manager.hpp"
#include "services/services_config.hpp"

namespace {

// An empty source leaves the field out of the trace, which is how the interstitial calls use it.
void TraceAd(const char* kind, const char* what, std::string_view source = {}) {
    if (!Trace::enabled()) return;
    Trace::Fields fields = {{"ad", kind}, {"what", what}};
    if (!source.empty()) fields["source"] = source;
    Trace::Emit("ad", std::move(fields));
}

void SendAttribution(AttributionType type) {
    if (AttributionManager::_this()) AttributionManager::_this()->SentEvent(type);
}

AnalyticsManager* Analytics() {
    return AnalyticsManager::Instance();
}

}  // namespace

void AdsManager::UseService(std::shared_ptr<IAdService> service) {
    _service = std::move(service);
}

// The handle is set here as well as in Awake, so the caller gets the new manager even if its Awake
// has not run yet.
AdsManager* AdsManager::_this() {
    if (!_live) {
        auto* go = engine::GameObject::Create("AdsManager");
        _live = engine::Handle<AdsManager>(go->AddComponent<AdsManager>());
    }
    return _live.Get();
}

// The clamp keeps the shift in range for any count. The handlers add the failure before asking, so
// the first one waits 1 << 1 = 2 s, the third 8 s, and the ninth is held at exponent 6, which
// gives 64 s.
float AdsManager::RetryDelay(int failuresInARow) {
    const int exponent = std::clamp(failuresInARow, 0, kMaxRetryExponent);
    return static_cast<float>(1 << exponent);
}

// The first manager to wake takes the handle; a later one sees another live manager and removes
// its whole game object, not just the component.
void AdsManager::Awake() {
    if (_live && _live.Get() != this) {
        engine::GameObject::Destroy(&gameObject());
        return;
    }
    _live = engine::Handle<AdsManager>(this);
    gameObject().DontDestroyOnLoad();
}

void AdsManager::Start() {
    // A duplicate that still gets this call must not replace the live manager's listener. Without
    // a service `_started` stays null, which the load, show and readiness code tests for.
    if (_live.Get() != this || !_service) return;
    _started = _service;
    const AdsSettings& settings = ServicesConfig::Current().ads;
    _interstitialUnit = settings.interstitialUnit;
    _rewardedUnit = settings.rewardedUnit;
    _bannerUnit = settings.bannerUnit;
    // The listener and the unit names must be in place before InitializeSdk, because its answer
    // arrives at OnSdkInitialized, which uses those names at once.
    _started->SetListener(this);
    _started->SetSdkKey(settings.sdkKey);
    _started->InitializeSdk();
}

// The service is shared and may outlive this manager, so its pointer back is cleared first. A
// duplicate never set `_started` and so leaves the live manager's listener alone.
void AdsManager::OnDestroy() {
    if (_started) _started->SetListener(nullptr);
    _started.reset();
}

// Answers without sending events, so ShowReward can test again after IsVideoRewardedAvailble
// without counting the same offer twice.
bool AdsManager::RewardedReady() const {
    return _initialized && _started && _started->IsRewardedReady(_rewardedUnit);
}

bool AdsManager::InterstitialReady() const {
    return _initialized && _started && _started->IsInterstitialReady(_interstitialUnit);
}

bool AdsManager::IsVideoRewardedAvailble() {
    if (Analytics()) Analytics()->SendVideoCall();
    SendAttribution(AttributionType::af_rewarded_ad_eligible);
    const bool ready = RewardedReady();
    if (!ready && Analytics()) Analytics()->SendVideoFailed();
    return ready;
}

bool AdsManager::ShowReward(RewardSource source, std::function<void()> onReward,
                            std::function<void()> onClosedWithoutReward) {
    // The flag stays true after an earned reward, so it is cleared before each request; otherwise
    // the next video, closed early, would still pay out in OnRewardedHidden.
    isRewarded = false;
    onCallBack = std::move(onReward);
    onNoReward = std::move(onClosedWithoutReward);
    rewardRequest = source;
    if (!RewardedReady()) {
        // Nothing started, so neither callback may run later from a leftover.
        onNoReward = nullptr;
        return false;
    }
    SendAttribution(AttributionType::af_rewarded_api_called);
    TraceAd("rewarded", "requested", RewardSourceName(source));
    _started->ShowRewarded(_rewardedUnit);
    return true;
}

bool AdsManager::IsInterstitialAvailble() {
    SendAttribution(AttributionType::af_inters_ad_eligible);
    if (Analytics()) Analytics()->SendInterCall();
    const bool ready = InterstitialReady();
    if (!ready && Analytics()) Analytics()->SendInterFailed();
    return ready;
}

// Ignores the spacing, yet an interstitial shown from here still restarts it, since
// OnInterstitialDisplayed sets the time for both paths.
void AdsManager::ShowInter() {
    if (!InterstitialReady()) return;
    SendAttribution(AttributionType::af_inters_api_called);
    TraceAd("interstitial", "requested");
    _started->ShowInterstitial(_interstitialUnit);
}

void AdsManager::ShowInterstitialWithCountDown() {
    // With a display at 100 s, a call at 114 s returns here and one at 115 s goes on. The time is
    // set only on display, so a request that fails to display does not start the wait.
    if (engine::Time::time() - lastTimeShowIntertitials < kInterstitialSpacing) return;
    if (!IsInterstitialAvailble()) return;
    TraceAd("interstitial", "requested");
    _started->ShowInterstitial(_interstitialUnit);
}

void AdsManager::ToggleBanner(bool v) {
    if (v) {
        SendAttribution(AttributionType::show_banner);
        if (Analytics()) Analytics()->SendAdBanner();
    }
    // The trace records changes only, whereas the events above go out on every call with true.
    if (_bannerVisible != v && Trace::enabled()) Trace::Emit("banner", {{"shown", v}});
    _bannerVisible = v;
    // Until OnSdkInitialized has created the banner there is nothing to show or hide, so only the
    // flag changes.
    if (!_bannerCreated || !_started) return;
    if (v) {
        _started->ShowBanner(_bannerUnit);
    } else {
        _started->HideBanner(_bannerUnit);
    }
}

void AdsManager::LoadInterstitial() {
    if (_started) _started->LoadInterstitial(_interstitialUnit);
}

void AdsManager::LoadRewarded() {
    if (_started) _started->LoadRewarded(_rewardedUnit);
}

// Taken by value, `seconds` lives in the coroutine's own frame and stays valid across the wait.
engine::Routine AdsManager::IeLoadInterstitialAfter(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    LoadInterstitial();
}

engine::Routine AdsManager::IeLoadRewardedAfter(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    LoadRewarded();
}

void AdsManager::OnSdkInitialized() {
    spdlog::info("Ad service initialised");
    // Set before the loads, since both readiness tests answer false until then.
    _initialized = true;
    LoadInterstitial();
    LoadRewarded();
    if (_started) {
        _started->CreateBannerTopCenter(_bannerUnit);
        _bannerCreated = true;
        _started->ShowBanner(_bannerUnit);
        if (Trace::enabled() && !_bannerVisible) Trace::Emit("banner", {{"shown", true}});
        _bannerVisible = true;
    }
}

void AdsManager::OnInterstitialLoaded(const std::string&) {
    spdlog::info("Interstitial loaded");
    // Ends the row of failures, so the next one waits 2 s again.
    interstitialRetryAttempt = 0;
}

// Each failure schedules one load, whose own answer comes back here or to the loaded handler, so
// the attempts go on until one succeeds.
void AdsManager::OnInterstitialLoadFailed(const std::string&, int errorCode) {
    interstitialRetryAttempt += 1;
    const float delay = RetryDelay(interstitialRetryAttempt);
    spdlog::info("Interstitial failed to load with error code: {}; next try in {} s", errorCode,
                 delay);
    TraceAd("interstitial", "load_failed");
    StartRoutine(IeLoadInterstitialAfter(delay));
}

// Loads again at once, without the back-off, because the failure was in showing and not in
// loading.
void AdsManager::OnInterstitialDisplayFailed(const std::string&, int errorCode) {
    _adShowing = false;
    spdlog::info("Interstitial failed to display with error code: {}", errorCode);
    TraceAd("interstitial", "display_failed");
    LoadInterstitial();
}

void AdsManager::OnInterstitialDisplayed(const std::string&) {
    _adShowing = true;
    lastTimeShowIntertitials = static_cast<float>(engine::Time::time());
    if (Analytics()) Analytics()->SendInterShow();
    SendAttribution(AttributionType::af_inters_displayed);
    TraceAd("interstitial", "shown");
}

void AdsManager::OnInterstitialHidden(const std::string&) {
    _adShowing = false;
    spdlog::info("Interstitial dismissed");
    TraceAd("interstitial", "closed");
    // A reward callback left over from a rewarded request is not this ad's: it stays unrun.
    LoadInterstitial();
}

void AdsManager::OnRewardedLoaded(const std::string&) {
    spdlog::info("Rewarded ad loaded");
    rewardedRetryAttempt = 0;
}

void AdsManager::OnRewardedLoadFailed(const std::string&, int errorCode) {
    rewardedRetryAttempt += 1;
    const float delay = RetryDelay(rewardedRetryAttempt);
    spdlog::info("Rewarded ad failed to load with error code: {}", errorCode);
    TraceAd("rewarded", "load_failed");
    StartRoutine(IeLoadRewardedAfter(delay));
}

void AdsManager::OnRewardedDisplayFailed(const std::string&, int errorCode) {
    _adShowing = false;
    spdlog::info("Rewarded ad failed to display with error code: {}", errorCode);
    TraceAd("rewarded", "display_failed", RewardSourceName(rewardRequest));
    LoadRewarded();
    // The callback is moved out before it runs, so it may call ShowReward and store new callbacks
    // without them being lost.
    if (auto noReward = std::exchange(onNoReward, nullptr)) noReward();
}

void AdsManager::OnRewardedDisplayed(const std::string&) {
    _adShowing = true;
    if (Analytics()) Analytics()->SendVideoShow(rewardRequest);
    SendAttribution(AttributionType::af_rewarded_ad_displayed);
    TraceAd("rewarded", "shown", RewardSourceName(rewardRequest));
}

void AdsManager::OnRewardedClicked(const std::string&) {
    spdlog::info("Rewarded ad clicked");
}

void AdsManager::OnRewardedHidden(const std::string&) {
    _adShowing = false;
    spdlog::info("Rewarded ad dismissed");
    TraceAd("rewarded", "closed", RewardSourceName(rewardRequest));
    LoadRewarded();
    // Relies on the service sending the received event before the hidden one, so the flag is final
    // here.
    if (isRewarded) {
        // Dropped before the reward runs, not after: the reward may start another ShowReward,
        // whose new callback would then be wiped.
        onNoReward = nullptr;
        if (auto reward = std::exchange(onCallBack, nullptr)) reward();
    } else {
        if (auto noReward = std::exchange(onNoReward, nullptr)) noReward();
    }
}

// Only notes the reward; it is paid in OnRewardedHidden, once the video has closed.
void AdsManager::OnRewardedReceived(const std::string&) {
    isRewarded = true;
    TraceAd("rewarded", "rewarded", RewardSourceName(rewardRequest));
}
