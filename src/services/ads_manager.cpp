#include "services/ads_manager.hpp"

#include <spdlog/spdlog.h>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "game/trace/trace.hpp"
#include "services/analytics_manager.hpp"
#include "services/attribution_manager.hpp"

void AdsManager::UseService(std::shared_ptr<IAdService> service) {
    _service = std::move(service);
}

AdsManager* AdsManager::_this() {
    if (!_live) {
        auto* go = engine::GameObject::Create("AdsManager");
        _live = engine::Handle<AdsManager>(go->AddComponent<AdsManager>());
    }
    return _live.Get();
}

void AdsManager::Awake() {
    if (_live && _live.Get() != this) {
        engine::GameObject::Destroy(&gameObject());
        return;
    }
    _live = engine::Handle<AdsManager>(this);
    gameObject().DontDestroyOnLoad();
}

bool AdsManager::IsVideoRewardedAvailble() {
    AnalyticsManager::Instance()->SendVideoCall();
    AttributionManager::_this()->SentEvent(AttributionType::af_rewarded_ad_eligible);
    const bool ready = RewardedReady();
    if (!ready) AnalyticsManager::Instance()->SendVideoFailed();
    return ready;
}

bool AdsManager::ShowReward(RewardSource source, std::function<void()> onReward,
                            std::function<void()> onNoReward) {
    isRewarded = false;
    onCallBack = std::move(onReward);
    _onNoReward = std::move(onNoReward);
    rewardRequest = source;
    if (!RewardedReady()) {
        _onNoReward = nullptr;
        return false;
    }
    AttributionManager::_this()->SentEvent(AttributionType::af_rewarded_api_called);
    _service->ShowRewarded();
    return true;
}

void AdsManager::OnRewardReceived() {
    isRewarded = true;
}

void AdsManager::OnRewardedHidden() {
    spdlog::info("Rewarded ad dismissed");
    if (!isRewarded) {
        EndWithoutReward();
        return;
    }
    _onNoReward = nullptr;
    std::function<void()> callback = std::move(onCallBack);
    onCallBack = nullptr;
    if (callback) callback();
}

void AdsManager::OnRewardedDisplayFailed(int errorCode) {
    spdlog::warn("Rewarded ad failed to display with error code: {}", errorCode);
    EndWithoutReward();
}

void AdsManager::EndWithoutReward() {
    std::function<void()> callback = std::move(_onNoReward);
    _onNoReward = nullptr;
    if (callback) callback();
}

bool AdsManager::IsInterstitialAvailble() {
    AttributionManager::_this()->SentEvent(AttributionType::af_inters_ad_eligible);
    AnalyticsManager::Instance()->SendInterCall();
    const bool ready = InterstitialReady();
    if (!ready) AnalyticsManager::Instance()->SendInterFailed();
    return ready;
}

void AdsManager::ShowInter() {
    if (!InterstitialReady()) return;
    AttributionManager::_this()->SentEvent(AttributionType::af_inters_api_called);
}

void AdsManager::ShowInterstitialWithCountDown() {
    if (engine::Time::time() - lastTimeShowIntertitials < kInterstitialSpacing) return;
    if (!IsInterstitialAvailble()) return;
    // Showing comes with the ad service.
}

void AdsManager::ToggleBanner(bool v) {
    if (v) {
        AttributionManager::_this()->SentEvent(AttributionType::show_banner);
        AnalyticsManager::Instance()->SendAdBanner();
    }
    if (_bannerVisible != v && Trace::enabled()) Trace::Emit("banner", {{"shown", v}});
    _bannerVisible = v;
}
