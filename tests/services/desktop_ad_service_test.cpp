/*
 * Runs the ad manager against the desktop ad service, checking load delays, the reward rule, the
 * close wait and the failure paths. A test hands its settings to Start, moves time on with
 * StepSeconds, asks the manager for an ad and closes the card on the service directly. The outcome
 * is read from the manager's callbacks and from the "ad" lines in the trace.
 */
#include "services/desktop/desktop_ad_service.hpp"

#include "engine/core/time.hpp"
#include "scenes/services_setup.hpp"
#include "services/ads_manager.hpp"
#include "services/services_fixture.hpp"

namespace {

// The ad manager in front of the desktop service, as the game program runs it.
class DesktopAds : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        AnalyticsManager::UseService(std::make_shared<AnsweringAnalytics>());
        AttributionManager::UseService(std::make_shared<FakeAttribution>());
    }
    void TearDown() override {
        ServicesTest::TearDown();
        // The manager's service is process-wide, so it is cleared here to keep this test's service
        // from reaching the next one.
        AdsManager::UseService(nullptr);
    }
    // The service is installed before the manager is first asked for, and the one frame lets the
    // manager start with it.
    AdsManager* Start(DesktopAdSettings settings) {
        service = std::make_shared<DesktopAdService>(settings);
        AdsManager::UseService(service);
        AdsManager* ads = AdsManager::_this();
        Step();
        return ads;
    }
    // Picks the steps of one kind of ad in trace order, so a comparison checks their sequence as
    // well as their presence.
    std::vector<std::string> AdSteps(const char* kind) const {
        std::vector<std::string> out;
        for (const auto& line : Trace::Find("ad")) {
            if (line["ad"] == kind) out.push_back(line["what"]);
        }
        return out;
    }
    std::shared_ptr<DesktopAdService> service;
};

TEST_F(DesktopAds, AVideoIsReadyOnlyAfterTheLoadLatency) {
    DesktopAdSettings settings;
    settings.loadSeconds = 1.5f;
    AdsManager* ads = Start(settings);
    // The two checks fall on either side of the 1.5 s latency, at about 1.4 s and 1.6 s. The
    // margin is wide enough for the extra frame taken in Start.
    StepSeconds(1.4);
    EXPECT_FALSE(ads->IsVideoRewardedAvailble());
    StepSeconds(0.2);
    EXPECT_TRUE(ads->IsVideoRewardedAvailble());
    EXPECT_TRUE(ads->IsInterstitialAvailble());
}

TEST_F(DesktopAds, TheRewardComesOnlyForACardWatchedToItsEnd) {
    struct Case {
        double watched;
        bool rewarded;
    };
    DesktopAdSettings settings;
    settings.loadSeconds = 0.0f;
    settings.rewardedSeconds = 5.0f;
    AdsManager* ads = Start(settings);
    for (const Case c : {Case{0.5, false}, Case{4.9, false}, Case{5.0, true}, Case{8.0, true}}) {
        SCOPED_TRACE(c.watched);
        // Gives the next video its frames to load after the previous round; with a latency of zero
        // no longer wait is needed.
        Step(2);
        engine::Time::SetTimeScale(1.0f);
        int rewards = 0;
        int early = 0;
        ASSERT_TRUE(ads->ShowReward(
            RewardSource::Saveme, [&] { ++rewards; }, [&] { ++early; }));
        Step();
        ASSERT_TRUE(service->card().has_value());
        EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "the game stands still behind the card";
        // One frame is taken off because a single Step beside this wait also counts as watching.
        // At 60 frames a second, 5.0 s is 299 frames here plus that one, which just reaches the 5
        // s limit and earns the reward; 4.9 s does not.
        StepSeconds(c.watched - 1.0 / 60.0);
        service->CloseCard();
        Step();
        EXPECT_FALSE(service->card().has_value());
        EXPECT_EQ(engine::Time::timeScale(), 1.0f);
        // Exactly one of the two callbacks runs, and only once: the reward for a full watch, the
        // other for an early close.
        EXPECT_EQ(rewards, c.rewarded ? 1 : 0);
        EXPECT_EQ(early, c.rewarded ? 0 : 1);
    }
}

TEST_F(DesktopAds, TheInterstitialCardClosesOnlyAfterItsWait) {
    DesktopAdSettings settings;
    settings.loadSeconds = 0.0f;
    settings.interstitialCloseAfter = 2.0f;
    AdsManager* ads = Start(settings);
    Step();
    ads->ShowInter();
    Step();
    service->CloseCard();
    Step();
    EXPECT_TRUE(service->card().has_value()) << "too early to close";
    StepSeconds(2.0);
    service->CloseCard();
    Step();
    EXPECT_FALSE(service->card().has_value());
    // The refused early close leaves no trace step, so "closed" appears once.
    EXPECT_EQ(AdSteps("interstitial"), (std::vector<std::string>{"requested", "shown", "closed"}));
}

TEST_F(DesktopAds, SwitchedOnFailuresTakeTheirPaths) {
    struct Case {
        const char* what;
        DesktopAdSettings settings;
        std::vector<std::string> rewardedSteps;
    };
    // Starts each case from the same 0.5 s latency and then switches on a single failure.
    auto with = [](auto set) {
        DesktopAdSettings s;
        s.loadSeconds = 0.5f;
        set(s);
        return s;
    };
    const std::vector<Case> cases = {
        {"load failure",
         with([](auto& s) { s.loadFailure = true; }),
         {"load_failed", "load_failed", "load_failed"}},
        {"no fill",
         with([](auto& s) { s.noFill = true; }),
         {"load_failed", "load_failed", "load_failed"}},
        {"display failure",
         with([](auto& s) { s.displayFailure = true; }),
         {"requested", "display_failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole test, so each case clears the engine and the trace itself.
        // Otherwise the steps of earlier cases would be counted again.
        engine::Engine::Shutdown();
        Trace::Enable();
        AdsManager* ads = Start(c.settings);
        // Loads fail at 0.5 s, then retry after 2 s (failing at 3 s) and 4 s (at 7.5 s).
        StepSeconds(8.0);
        int early = 0;
        // Only the display failure gets here with a video ready. The other two cases never load
        // one, so their steps are load failures alone.
        if (ads->IsVideoRewardedAvailble()) {
            ads->ShowReward(
                RewardSource::Saveme, [] {}, [&] { ++early; });
            Step();
            EXPECT_EQ(early, 1) << "a failed display lets the caller go on";
        }
        EXPECT_EQ(AdSteps("rewarded"), c.rewardedSteps);
        EXPECT_FALSE(service->card().has_value());
    }
}

TEST_F(DesktopAds, SwitchedOffInTheSettingsThereIsNoService) {
    ServicesConfig config;
    config.ads.enabled = false;
    ServicesConfig::SetCurrent(config);
    InstallDesktopServices();
    EXPECT_EQ(AdsManager::service(), nullptr);
    config.ads.enabled = true;
    ServicesConfig::SetCurrent(config);
    InstallDesktopServices();
    // The cast gives null both for no service and for one of another type, so this single check
    // covers both.
    EXPECT_NE(dynamic_cast<DesktopAdService*>(AdsManager::service()), nullptr);
}

}  // namespace
