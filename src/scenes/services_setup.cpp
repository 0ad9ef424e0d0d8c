/*
 * Sets up the services that outlast a single scene. EnsureServices creates the sound, analytics,
 * attribution and ads managers where they are missing, and InstallDesktopServices picks what works
 * behind ads and the rating prompt, through static calls that need no manager in hand.
 */
#include "scenes/services_setup.hpp"

#include "common/singleton.hpp"
#include "engine/core/game_object.hpp"
#include "scenes/popup_templates.hpp"
#include "scenes/screens_setup.hpp"
#include "services/ads_manager.hpp"
#include "services/analytics_manager.hpp"
#include "services/attribution_manager.hpp"
#include "services/desktop/desktop_ad_service.hpp"
#include "services/desktop/desktop_review_service.hpp"
#include "services/rate.hpp"
#include "services/services_config.hpp"
#include "services/sound_manager.hpp"
#include "ui/ads/desktop_ad_view.hpp"
#include "ui/screens/quit_flow.hpp"

namespace {

// The caller passes `exists` because the managers expose their instance under different names; the
// object's name plays no part in the check.
template <class Manager>
void EnsureKept(const char* name, bool exists) {
    if (exists) return;
    auto* go = engine::GameObject::Create(name);
    go->AddComponent<KeepOnSceneLoad>();
    go->AddComponent<Manager>();
}

}  // namespace

void EnsureServices() {
    EnsurePopupManager();
    EnsureManagerObject();
    DesktopAdView::Ensure();
    QuitFlow::Install();
    if (!SoundManager::instance) BuildSoundManager();
    EnsureKept<AnalyticsManager>("AnalyticsManager", AnalyticsManager::Instance() != nullptr);
    EnsureKept<AttributionManager>("AttributionManager", AttributionManager::_this() != nullptr);
    EnsureKept<AdsManager>("AdsManager", AdsManager::_this() != nullptr);
}

void InstallDesktopServices() {
    const AdsSettings& ads = ServicesConfig::Current().ads;
    // With ads switched off the manager is handed a null service.
    AdsManager::UseService(ads.enabled ? std::make_shared<DesktopAdService>(ads.desktop) : nullptr);
    Rate::UseService(std::make_shared<DesktopReviewService>());
}
