#include "services/ads_manager.hpp"

#include "common/trace.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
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

bool AdsManager::ShowReward(RewardSource source, std::function<void()> onReward) {
    isRewarded = false;
    onCallBack = std::move(onReward);
    rewardRequest = source;
    if (!RewardedReady()) return false;
    AttributionManager::_this()->SentEvent(AttributionType::af_rewarded_api_called);
    return true;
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
