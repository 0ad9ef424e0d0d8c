/*
 * Plays an ad network on a timer: loads, shows and closes change local state and queue listener
 * calls, which Tick delivers from the engine's Update hook. A unit goes from idle to loading to
 * ready, and showing it uses it up whether or not a card opens. Both ad kinds share one card slot.
 * An open card holds the time scale at 0, so latencies and countdowns run on unscaled time.
 */
#include "services/desktop/desktop_ad_service.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"

namespace {
// The service built last. A destructor clears it only while it still names the object being
// destroyed, so an older service cannot unset a newer one.
DesktopAdService* g_current = nullptr;
}  // namespace

DesktopAdService::DesktopAdService(DesktopAdSettings settings) : _settings(settings) {
    g_current = this;
    _hook = engine::Engine::AddHook(engine::Phase::Update, [this] { Tick(); });
}

DesktopAdService::~DesktopAdService() {
    // The hook's lambda holds `this`, so it must be gone before the object is.
    engine::Engine::RemoveHook(_hook);
    // A card still open would otherwise leave the game stopped for good.
    if (_card) engine::Time::SetTimeScale(_timeScaleBefore);
    if (g_current == this) g_current = nullptr;
}

DesktopAdService* DesktopAdService::Current() {
    return g_current;
}

void DesktopAdService::InitializeSdk() {
    _events.push_back([](IAdServiceListener& l) { l.OnSdkInitialized(); });
}

void DesktopAdService::StartLoad(Unit& unit) {
    // A load asked for while one is running or an ad is ready queues no event of its own, though
    // the caller has already replaced the stored unit name.
    if (unit.ready || unit.loading) return;
    unit.loading = true;
    // With a latency of 2 seconds, a load at time 10 is answered by the first tick at or after 12.
    // A negative latency counts as 0.
    unit.answerAt = engine::Time::unscaledTime() + std::max(0.0f, _settings.loadSeconds);
}

void DesktopAdService::LoadInterstitial(const std::string& unit) {
    _interstitialUnit = unit;
    StartLoad(_interstitial);
}

void DesktopAdService::LoadRewarded(const std::string& unit) {
    _rewardedUnit = unit;
    StartLoad(_rewarded);
}

bool DesktopAdService::IsInterstitialReady(const std::string&) const {
    // An open card of either kind makes both kinds unready, since only one card fits on screen.
    return _interstitial.ready && !_card;
}

bool DesktopAdService::IsRewardedReady(const std::string&) const {
    return _rewarded.ready && !_card;
}

void DesktopAdService::Show(CardKind kind, Unit& unit) {
    const bool interstitial = kind == CardKind::Interstitial;
    // Copied into the queued event, so a later load under another name does not change what is
    // reported.
    const std::string name = interstitial ? _interstitialUnit : _rewardedUnit;
    // When a card is already open it stays as it is, and only the new request fails.
    if (!unit.ready || _card || _settings.displayFailure) {
        // The ad is used up either way, as a mediation service's would be.
        unit.ready = false;
        _events.push_back([interstitial, name](IAdServiceListener& l) {
            if (interstitial) {
                l.OnInterstitialDisplayFailed(name, kDisplayError);
            } else {
                l.OnRewardedDisplayFailed(name, kDisplayError);
            }
        });
        return;
    }
    unit.ready = false;
    Card card;
    card.kind = kind;
    card.content = _nextContent++;
    card.openedAt = engine::Time::unscaledTime();
    card.secondsLeft = interstitial ? 0.0f : std::max(0.0f, _settings.rewardedSeconds);
    // The rewarded card can be closed at once (losing the reward); the interstitial after a
    // moment, as players know it.
    card.canClose = !interstitial || _settings.interstitialCloseAfter <= 0.0f;
    _card = card;
    // No card is open at this point, so the saved scale is the game's own and not the 0 set for
    // another card.
    _timeScaleBefore = engine::Time::timeScale();
    engine::Time::SetTimeScale(0.0f);
    _events.push_back([interstitial, name](IAdServiceListener& l) {
        if (interstitial) {
            l.OnInterstitialDisplayed(name);
        } else {
            l.OnRewardedDisplayed(name);
        }
    });
}

void DesktopAdService::ShowInterstitial(const std::string&) {
    Show(CardKind::Interstitial, _interstitial);
}

void DesktopAdService::ShowRewarded(const std::string&) {
    Show(CardKind::Rewarded, _rewarded);
}

void DesktopAdService::CloseCard() {
    if (!_card || !_card->canClose) return;
    const bool interstitial = _card->kind == CardKind::Interstitial;
    // Read before the reset below, which destroys the card.
    const bool earned = _card->rewardEarned;
    _card.reset();
    engine::Time::SetTimeScale(_timeScaleBefore);
    const std::string name = interstitial ? _interstitialUnit : _rewardedUnit;
    _events.push_back([interstitial, earned, name](IAdServiceListener& l) {
        if (interstitial) {
            l.OnInterstitialHidden(name);
            return;
        }
        // The reward is reported before the hide, so the listener knows of it by the time the ad
        // is gone.
        if (earned) l.OnRewardedReceived(name);
        l.OnRewardedHidden(name);
    });
}

void DesktopAdService::CreateBannerTopCenter(const std::string&) {
    _bannerCreated = true;
}

void DesktopAdService::ShowBanner(const std::string&) {
    // Moves on only from hidden to shown; showing a visible banner again keeps its content.
    if (!_bannerShown) ++_bannerContent;
    _bannerShown = true;
}

void DesktopAdService::HideBanner(const std::string&) {
    _bannerShown = false;
}

void DesktopAdService::Tick() {
    const double now = engine::Time::unscaledTime();
    if (_card) {
        Card& card = *_card;
        const float open = static_cast<float>(now - card.openedAt);
        if (card.kind == CardKind::Rewarded) {
            // With a countdown of 5 seconds, a card open for 2 has 3 left. At 5 the reward is
            // earned, and it stays earned until the card is closed.
            card.secondsLeft = std::max(0.0f, _settings.rewardedSeconds - open);
            if (card.secondsLeft <= 0.0f) card.rewardEarned = true;
        } else if (open >= _settings.interstitialCloseAfter) {
            card.canClose = true;
        }
    }
    for (auto [unit, interstitial] :
         {std::pair{&_interstitial, true}, std::pair{&_rewarded, false}}) {
        if (!unit->loading || now < unit->answerAt) continue;
        unit->loading = false;
        const std::string name = interstitial ? _interstitialUnit : _rewardedUnit;
        const bool fails = _settings.loadFailure || _settings.noFill;
        // When both failures are switched on, the network error wins over no fill.
        const int code = _settings.loadFailure ? kNetworkError : kNoFill;
        unit->ready = !fails;
        // Copied by name: clang 14 (the fuzz build) cannot capture a structured binding.
        _events.push_back([interstitial = interstitial, fails, code, name](IAdServiceListener& l) {
            if (interstitial) {
                fails ? l.OnInterstitialLoadFailed(name, code) : l.OnInterstitialLoaded(name);
            } else {
                fails ? l.OnRewardedLoadFailed(name, code) : l.OnRewardedLoaded(name);
            }
        });
    }
    if (_events.empty()) return;
    // Moved out first, because a listener may load or show from inside an event. What that queues
    // lands in the emptied member and waits for the next tick instead of disturbing the loop
    // below.
    auto events = std::move(_events);
    _events.clear();
    // Without a listener the events are dropped, not kept for a later one.
    if (!_listener) return;
    for (auto& event : events) {
        // Asked again for each event, since the one before may have taken the listener away.
        if (_listener) event(*_listener);
    }
}
