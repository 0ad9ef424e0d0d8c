#include "services/ads_manager.hpp"

#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "services/services_fixture.hpp"

namespace {

using Calls = std::vector<std::string>;

// No ad service stands behind the ad manager yet: every unit answers "not ready".
class AdsWithoutService : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        AnalyticsManager::UseService(std::make_shared<FakeAnalytics>());
        AttributionManager::UseService(std::make_shared<FakeAttribution>());
    }
};

TEST_F(AdsWithoutService, EachCallSendsItsEventsInOrder) {
    struct Case {
        const char* what;
        std::function<void(AdsManager&)> call;
        Calls sent;
    };
    const std::vector<Case> cases = {
        {"rewarded ready?",
         [](auto& ads) { EXPECT_FALSE(ads.IsVideoRewardedAvailble()); },
         {"analytics:ad_reward_call", "attribution:af_rewarded_ad_eligible",
          "analytics:ad_reward_fail "}},
        {"interstitial ready?",
         [](auto& ads) { EXPECT_FALSE(ads.IsInterstitialAvailble()); },
         {"attribution:af_inters_ad_eligible", "analytics:ad_inters_call",
          "analytics:ad_inters_fail"}},
        {"banner shown",
         [](auto& ads) { ads.ToggleBanner(true); },
         {"attribution:af_ad_revenue", "attribution:show_banner", "analytics:ad_banner"}},
        {"banner hidden", [](auto& ads) { ads.ToggleBanner(false); }, {}},
        {"win popup interstitial", [](auto& ads) { ads.ShowInter(); }, {}},
        {"rewarded video",
         [](auto& ads) { EXPECT_FALSE(ads.ShowReward(RewardSource::Saveme, [] {})); },
         {}},
    };
    AdsManager* ads = AdsManager::_this();
    Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t mark = Trace::lines().size();
        c.call(*ads);
        EXPECT_EQ(ServiceCalls(mark), c.sent);
    }
}

TEST_F(AdsWithoutService, AskingTwiceSendsTheEventsTwice) {
    AdsManager* ads = AdsManager::_this();
    ads->IsVideoRewardedAvailble();
    ads->IsVideoRewardedAvailble();
    EXPECT_EQ(ServiceCalls().size(), 6u);
}

TEST_F(AdsWithoutService, ARewardRequestIsStoredButNothingRuns) {
    AdsManager* ads = AdsManager::_this();
    ads->isRewarded = true;
    int ran = 0;
    EXPECT_FALSE(ads->ShowReward(RewardSource::BurnBooster, [&] { ++ran; }));
    EXPECT_EQ(ads->rewardRequest, RewardSource::BurnBooster);
    EXPECT_FALSE(ads->isRewarded);
    EXPECT_TRUE(static_cast<bool>(ads->onCallBack));
    Step(10);
    EXPECT_EQ(ran, 0);
}

TEST_F(AdsWithoutService, TheLosePopupInterstitialWaitsFifteenSecondsOfGameTime) {
    AdsManager* ads = AdsManager::_this();
    const Calls asked = {"attribution:af_inters_ad_eligible", "analytics:ad_inters_call",
                         "analytics:ad_inters_fail"};
    // The first one of a run is never held back.
    std::size_t mark = Trace::lines().size();
    ads->ShowInterstitialWithCountDown();
    EXPECT_EQ(ServiceCalls(mark), asked);

    StepSeconds(20.0);
    struct Case {
        double secondsSinceLast;
        bool asks;
    };
    for (const Case c : {Case{10.0, false}, Case{14.9, false}, Case{15.0, true}, Case{16, true}}) {
        ads->lastTimeShowIntertitials =
            static_cast<float>(engine::Time::time() - c.secondsSinceLast);
        mark = Trace::lines().size();
        ads->ShowInterstitialWithCountDown();
        EXPECT_EQ(ServiceCalls(mark), c.asks ? asked : Calls{}) << c.secondsSinceLast << " s";
    }
}

TEST_F(AdsWithoutService, BannerStateFollowsTheToggle) {
    AdsManager* ads = AdsManager::_this();
    EXPECT_FALSE(ads->bannerVisible());
    ads->ToggleBanner(true);
    EXPECT_TRUE(ads->bannerVisible());
    ads->ToggleBanner(false);
    EXPECT_FALSE(ads->bannerVisible());
    const auto banner = Trace::Find("banner");
    ASSERT_EQ(banner.size(), 2u);
    EXPECT_EQ(banner[0]["shown"], true);
    EXPECT_EQ(banner[1]["shown"], false);
}

TEST_F(AdsWithoutService, OneAdManagerLivesAcrossSceneLoads) {
    engine::SceneManager::Register(
        "Other", [] { engine::GameObject::Create("copy")->AddComponent<AdsManager>(); });
    AdsManager* first = AdsManager::_this();
    first->rewardedRetryAttempt = 4;
    engine::SceneManager::LoadScene("Other");
    Step(2);
    EXPECT_EQ(AdsManager::_this(), first);
    EXPECT_EQ(first->rewardedRetryAttempt, 4);
    EXPECT_EQ(engine::GameObject::Find("copy"), nullptr);
    engine::SceneManager::ClearRegistry();
}

TEST_F(AdsWithoutService, StartsWithTheDocumentedState) {
    AdsManager* ads = AdsManager::_this();
    EXPECT_EQ(ads->rewardRequest, RewardSource::Saveme);
    EXPECT_FALSE(ads->isRewarded);
    EXPECT_EQ(ads->rewardedRetryAttempt, 0);
    EXPECT_FLOAT_EQ(ads->lastTimeShowIntertitials, -45.0f);
    EXPECT_FALSE(static_cast<bool>(ads->onCallBack));
}

}  // namespace
