/*
 * Drives the one live ad manager through its requests and compares what it sends with fixed lists.
 * The first tests run with no ad service, where requests are refused but the readiness checks
 * still send their events; the later ones put a FakeAdService behind the manager, set its flags
 * and call its listener to act out loads, videos and closes. That service must be set before the
 * first step, because the manager then starts and loads. Trace lines pile up during a test, so a
 * check on one call starts from a mark taken just before it.
 */
#include "services/ads_manager.hpp"

#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "services/services_fixture.hpp"
#include "support/fake_ad_service.hpp"

#include <cmath>

namespace {

using Calls = std::vector<std::string>;

// No ad service stands behind the ad manager yet: every unit answers "not ready".
class AdsWithoutService : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        AnalyticsManager::UseService(std::make_shared<AnsweringAnalytics>());
        AttributionManager::UseService(std::make_shared<FakeAttribution>());
    }
};

TEST_F(AdsWithoutService, EachCallSendsItsEventsInOrder) {
    struct Case {
        const char* what;
        std::function<void(AdsManager&)> call;
        Calls sent;
    };
    // The lists are compared whole, so order and spelling count, down to the space that ends
    // "ad_reward_fail ". An empty list means the call must send nothing.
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
    // Lets the manager start up before the first mark, so that nothing it sends then is counted
    // towards a case.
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
    // Two calls of three events: the "not ready" answer is not remembered between them.
    EXPECT_EQ(ServiceCalls().size(), 6u);
}

TEST_F(AdsWithoutService, ARewardRequestIsStoredButNothingRuns) {
    AdsManager* ads = AdsManager::_this();
    // Set by hand so that the check below proves ShowReward clears it even when it returns false.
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
    // lastTimeShowIntertitials starts at -45, so even at time 0 the gap is 45 s, already over the
    // limit.
    ads->ShowInterstitialWithCountDown();
    EXPECT_EQ(ServiceCalls(mark), asked);

    // Takes the clock past 16 s, the longest gap tried, so the back-dated times below do not fall
    // before the start.
    StepSeconds(20.0);
    struct Case {
        double secondsSinceLast;
        bool asks;
    };
    // The limit itself counts as waited: 15.0 asks, 14.9 does not.
    for (const Case c : {Case{10.0, false}, Case{14.9, false}, Case{15.0, true}, Case{16, true}}) {
        // Set again on each pass, so an ad asked for by one case does not hold back the next.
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
    // Serves as a mark: a new manager starts at 0, so finding 4 after the load proves the first
    // one lived on.
    first->rewardedRetryAttempt = 4;
    engine::SceneManager::LoadScene("Other");
    Step(2);
    EXPECT_EQ(AdsManager::_this(), first);
    EXPECT_EQ(first->rewardedRetryAttempt, 4);
    // The whole second object must go, not just its component.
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

// ---- with an ad service behind the manager ----------------------------------------------------

namespace {

class AdsWithService : public AdsWithoutService {
protected:
    void SetUp() override {
        AdsWithoutService::SetUp();
        fake = std::make_shared<FakeAdService>();
        AdsManager::UseService(fake);
    }
    void TearDown() override {
        AdsWithoutService::TearDown();
        // UseService is static, so without this the fake would stay in place for later tests, some
        // of which expect no service.
        AdsManager::UseService(nullptr);
    }
    // The live manager, started (so it has initialised the service).
    AdsManager* Started() {
        AdsManager* ads = AdsManager::_this();
        Step();
        return ads;
    }
    // n times give n - 1 gaps; an empty list or a single time gives none.
    static std::vector<double> Gaps(const std::vector<double>& times) {
        std::vector<double> out;
        for (std::size_t i = 1; i < times.size(); ++i) out.push_back(times[i] - times[i - 1]);
        return out;
    }
    std::shared_ptr<FakeAdService> fake;
};

// Rounds each gap to a tenth of a second (frames of 1/60 s land just past the whole second).
std::vector<double> Rounded(std::vector<double> gaps) {
    // A gap of 2.0167 becomes 2.0, so lists of gaps can be compared exactly.
    for (double& g : gaps) g = std::round(g * 10.0) / 10.0;
    return gaps;
}

}  // namespace

TEST_F(AdsWithService, StartUpLoadsBothUnitsAndShowsTheBanner) {
    Started();
    std::vector<std::string> order;
    for (const auto& c : fake->calls) order.push_back(c.what);
    EXPECT_EQ(order, (std::vector<std::string>{"sdk_key", "init", "load_interstitial",
                                               "load_rewarded", "banner_create", "banner_show"}));
    EXPECT_TRUE(AdsManager::_this()->bannerVisible());
}

// Follows eleven loads of one unit: eight fail, the ninth succeeds, the tenth is asked for after a
// close and fails, and the eleventh is its retry. Of the ten gaps between them, the first eight
// are the back-off, the ninth depends on the test's own stepping and is not checked, and the tenth
// shows the count back at its start.
TEST_F(AdsWithService, FailedLoadsBackOffToSixtyFourSecondsAndResetOnSuccess) {
    struct Case {
        const char* unit;
        const char* load;
    };
    for (const Case c :
         {Case{"rewarded", "load_rewarded"}, Case{"interstitial", "load_interstitial"}}) {
        SCOPED_TRACE(c.unit);
        // Ends the manager of the pass before, so that each unit starts with no failures behind it
        // and a new call list.
        engine::Engine::Shutdown();
        fake = std::make_shared<FakeAdService>();
        // Has to come before Started, since start-up already loads.
        fake->failLoads = true;
        AdsManager::UseService(fake);
        Started();
        // Eight failures in a row: the first load and seven retries.
        while (fake->TimesOf(c.load).size() < 8) StepSeconds(1.0);
        // Then one success, then a failure again.
        fake->failLoads = false;
        while (fake->TimesOf(c.load).size() < 9) StepSeconds(0.5);
        // Has to come before the close below, so that the load it asks for fails and a retry
        // follows.
        fake->failLoads = true;
        if (std::string(c.unit) == "rewarded") {
            fake->rewardedReady = false;
            fake->FinishVideo();  // a close requests the next video
        } else {
            fake->interstitialReady = false;
            fake->listener->OnInterstitialHidden("");
        }
        while (fake->TimesOf(c.load).size() < 11) StepSeconds(0.25);
        const std::vector<double> gaps = Rounded(Gaps(fake->TimesOf(c.load)));
        ASSERT_EQ(gaps.size(), 10u);
        const std::vector<double> backOff(gaps.begin(), gaps.begin() + 8);
        // Waited for with whole steps of 1 s and 0.5 s: the gaps land on those steps.
        EXPECT_EQ(backOff, (std::vector<double>{2, 4, 8, 16, 32, 64, 64, 64}));
        EXPECT_NEAR(gaps[9], 2.0, 0.3) << "the count starts again after a success";
    }
}

// The delay is 2 to the power of the failure count, held at 64: 3 gives 8 and 6 gives 64. The case
// of 40 shows that a long run of failures stays at the cap.
TEST_F(AdsWithService, RetryDelaysFollowThePowersOfTwo) {
    const std::vector<std::pair<int, float>> cases = {{1, 2},  {2, 4},  {3, 8},
                                                      {6, 64}, {7, 64}, {40, 64}};
    for (const auto& [failures, seconds] : cases) {
        EXPECT_FLOAT_EQ(AdsManager::RetryDelay(failures), seconds) << failures << " failures";
    }
}

TEST_F(AdsWithService, ExactlyOneCallbackRunsWhenAVideoEnds) {
    struct Case {
        const char* what;
        std::function<void(FakeAdService&)> end;
        int rewards;
        int noRewards;
    };
    const std::vector<Case> cases = {
        {"watched to its end", [](FakeAdService& f) { f.FinishVideo(); }, 1, 0},
        {"closed early", [](FakeAdService& f) { f.CloseVideoEarly(); }, 0, 1},
        {"failed to display",
         [](FakeAdService& f) { f.listener->OnRewardedDisplayFailed("", -23); }, 0, 1},
    };
    AdsManager* ads = Started();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes ShowReward accept on this pass, whatever the case before left behind.
        fake->rewardedReady = true;
        int rewards = 0;
        int noRewards = 0;
        ASSERT_TRUE(ads->ShowReward(
            RewardSource::Saveme, [&] { ++rewards; }, [&] { ++noRewards; }));
        // Counted after the show and before the end, so the rise checked below comes from the
        // video's end.
        const std::size_t loadsBefore = fake->TimesOf("load_rewarded").size();
        c.end(*fake);
        // A stray second close must not run anything again.
        fake->listener->OnRewardedHidden("");
        EXPECT_EQ(rewards, c.rewards);
        EXPECT_EQ(noRewards, c.noRewards);
        // The flag still tells how the last video ended after its callback has run.
        EXPECT_EQ(ads->isRewarded, c.rewards == 1);
        EXPECT_GT(fake->TimesOf("load_rewarded").size(), loadsBefore)
            << "the next video is asked for";
    }
}

TEST_F(AdsWithService, AnInterstitialsCloseRunsNoLeftoverRewardCallback) {
    AdsManager* ads = Started();
    fake->rewardedReady = false;
    int ran = 0;
    // The request is refused, yet its callback may stay stored, as
    // ARewardRequestIsStoredButNothingRuns shows. Both callbacks add to one counter, so a run of
    // either is caught.
    EXPECT_FALSE(ads->ShowReward(
        RewardSource::HammerBooster, [&] { ++ran; }, [&] { ++ran; }));
    fake->interstitialReady = true;
    ads->ShowInter();
    ASSERT_EQ(fake->TimesOf("show_interstitial").size(), 1u);
    fake->listener->OnInterstitialDisplayed("");
    fake->listener->OnInterstitialHidden("");
    EXPECT_EQ(ran, 0);
}

TEST_F(AdsWithService, TheSpacingCountsFromAnInterstitialOfEitherKind) {
    AdsManager* ads = Started();
    StepSeconds(30.0);
    fake->interstitialReady = true;
    ads->ShowInter();
    fake->listener->OnInterstitialDisplayed("");
    fake->listener->OnInterstitialHidden("");
    // Ready again, so the refusal at 10 s comes from the spacing and not from a missing ad.
    fake->interstitialReady = true;
    StepSeconds(10.0);
    ads->ShowInterstitialWithCountDown();
    EXPECT_EQ(fake->TimesOf("show_interstitial").size(), 1u) << "10 s after the win popup's ad";
    StepSeconds(5.0);
    ads->ShowInterstitialWithCountDown();
    EXPECT_EQ(fake->TimesOf("show_interstitial").size(), 2u) << "15 s after it";
}

TEST_F(AdsWithService, TheTraceFollowsARewardedVideo) {
    AdsManager* ads = Started();
    fake->rewardedReady = true;
    ads->ShowReward(RewardSource::BurnBooster, [] {});
    fake->FinishVideo();
    std::vector<std::string> steps;
    for (const auto& line : Trace::Find("ad")) {
        // Leaves out lines about other kinds of ad. The expected order has the reward before the
        // close, though both follow from the one FinishVideo call.
        if (line["ad"] == "rewarded") steps.push_back(line["what"]);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"requested", "shown", "rewarded", "closed"}));
}
