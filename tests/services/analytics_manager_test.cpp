/*
 * Checks how the analytics sender turns game calls into service events and trace lines, and how a
 * start-up check holds back the user property until it is answered. One group of tests puts a
 * recording fake behind the sender and keeps the check's callback, so the test picks the moment
 * and the thread of the answer. The other group runs the file-writing desktop service headless and
 * reads back its trace and JSON lines. Service, settings and player record are process-wide, so a
 * test that needs them sets them before it first asks for the sender. Step then moves the sender
 * on frame by frame.
 */
#include "services/analytics_manager.hpp"

#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "engine/core/log.hpp"
#include "services/services_fixture.hpp"

namespace {

using Params = std::vector<AnalyticsParameter>;

class AnalyticsSender : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The fake is installed before any test asks for the sender. The fixture keeps its own
        // shared pointer, so a test can read the recorded calls and fire the stored callback.
        fake = std::make_shared<FakeAnalytics>();
        AnalyticsManager::UseService(fake);
    }
    std::shared_ptr<FakeAnalytics> fake;
};

TEST_F(AnalyticsSender, EveryEventHasItsNameAndTextParameters) {
    struct Case {
        const char* what;
        std::function<void(AnalyticsManager&)> send;
        const char* name;
        Params params;
    };
    // Names are compared as exact strings, letter case and spaces included. Levels travel as text
    // and are not clamped: SendUserPlay(-1) has to give "level" = "-1".
    const std::vector<Case> cases = {
        {"play", [](auto& a) { a.SendUserPlay(3); }, "Level_play", {{"level", "3"}}},
        {"win", [](auto& a) { a.SendUserWin(0); }, "level_win", {{"level", "0"}}},
        {"lose", [](auto& a) { a.SendUserLose(12); }, "level_lose", {{"level", "12"}}},
        {"negative level", [](auto& a) { a.SendUserPlay(-1); }, "Level_play", {{"level", "-1"}}},
        {"banner", [](auto& a) { a.SendAdBanner(); }, "ad_banner", {}},
        {"inter call", [](auto& a) { a.SendInterCall(); }, "ad_inters_call", {}},
        {"inter failed", [](auto& a) { a.SendInterFailed(); }, "ad_inters_fail", {}},
        {"inter shown", [](auto& a) { a.SendInterShow(); }, "ad_inters", {}},
        {"video call", [](auto& a) { a.SendVideoCall(); }, "ad_reward_call", {}},
        {"video failed", [](auto& a) { a.SendVideoFailed(); }, "ad_reward_fail ", {}},
        {"video save me",
         [](auto& a) { a.SendVideoShow(RewardSource::Saveme); },
         "ad_reward",
         {{"source", "Saveme"}}},
        {"video hammer",
         [](auto& a) { a.SendVideoShow(RewardSource::HammerBooster); },
         "ad_reward",
         {{"source", "HammerBooster"}}},
        {"video burn",
         [](auto& a) { a.SendVideoShow(RewardSource::BurnBooster); },
         "ad_reward",
         {{"source", "BurnBooster"}}},
    };
    // The start-up check is never answered in this test, so the events below have to go out
    // without it.
    AnalyticsManager* sender = AnalyticsManager::Instance();
    ASSERT_NE(sender, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fake's list is emptied for each case, but the trace keeps growing. Its length before
        // the send is noted so that the growth can be measured.
        fake->events.clear();
        const std::size_t mark = Trace::lines().size();
        c.send(*sender);
        ASSERT_EQ(fake->events.size(), 1u);
        EXPECT_EQ(fake->events[0], (FakeAnalytics::Call{c.name, c.params}));

        // One send adds exactly one trace line. The assertion also stops the test before back()
        // could read a line left by an earlier case.
        ASSERT_EQ(Trace::lines().size(), mark + 1);
        const auto line = nlohmann::json::parse(Trace::lines().back());
        EXPECT_EQ(line["event"], "analytics");
        EXPECT_EQ(line["name"], c.name);
        nlohmann::json params = nlohmann::json::object();
        for (const auto& [k, v] : c.params) params[k] = v;
        // An event without parameters passes whether its line leaves "params" out or holds an
        // empty object, because value() fills in an empty object for a missing key.
        EXPECT_EQ(line.value("params", nlohmann::json::object()), params);
    }
    EXPECT_TRUE(fake->properties.empty());
}

TEST_F(AnalyticsSender, StartUpAnswerFromAWorkerThreadIsTakenOnTheMainThreadNextFrame) {
    PlayerData::Instance = std::make_shared<PlayerData>();
    // The 3 given here is the value expected in the "level_up" property at the end of the test.
    PlayerData::Instance->MapPlay = PlayerMap(3, 0);
    AnalyticsManager* sender = AnalyticsManager::Instance();
    sender->waitForStartupCheck = false;  // as in a window: poll, never block
    Step();                               // Start asks for the check
    // The callback is fired by hand further down, so the test stops here if Start did not hand one
    // over.
    ASSERT_EQ(fake->checks, 1);
    ASSERT_TRUE(fake->pending);

    // Before the answer: events go out, the property does not.
    sender->SendUserPlay(3);
    sender->SendUserProperty();
    EXPECT_EQ(fake->events.size(), 1u);
    EXPECT_TRUE(fake->properties.empty());
    // Frames alone do not make the sender ready: with no answer it is still waiting after five
    // more updates.
    Step(5);
    EXPECT_FALSE(sender->isInitialized);

    // The callback is copied into the lambda, so the worker does not touch the fake. Joining
    // before the checks makes the outcome certain: the answer has been delivered, yet the sender
    // must not have changed, because only its own update may take the answer over.
    std::thread worker([done = fake->pending] { done(DependencyStatus::Available); });
    worker.join();
    EXPECT_FALSE(sender->isInitialized) << "the worker only hands the answer over";
    EXPECT_FALSE(sender->app.has_value());
    Step();
    EXPECT_TRUE(sender->isInitialized);
    ASSERT_TRUE(sender->app.has_value());
    EXPECT_EQ(sender->app->name, "fake app");

    // The property refused before the answer was dropped, not queued: after this call the fake
    // holds one property, not two.
    sender->SendUserProperty();
    ASSERT_EQ(fake->properties.size(), 1u);
    EXPECT_EQ(fake->properties[0], (std::pair<std::string, std::string>{"level_up", "3"}));
    // The SendUserPlay line carries the same "analytics" tag, so the property is looked for in the
    // last match and not the first.
    const auto traced = Trace::Find("analytics");
    ASSERT_FALSE(traced.empty());
    EXPECT_EQ(traced.back()["user_property"], "level_up");
    EXPECT_EQ(traced.back()["value"], "3");
    EXPECT_EQ(Trace::Find("analytics_ready").size(), 1u);
}

TEST_F(AnalyticsSender, AnAnswerOnTheStartFrameWaitsForTheNextFrame) {
    // The answer is ready before Start returns; it still lands one frame later.
    struct Immediate : FakeAnalytics {
        // Joining at once delivers the answer before this call returns, but still from another
        // thread. A sender that acted inside the callback would be ready one frame too soon and
        // fail the first check below.
        void CheckAndFixDependenciesAsync(CheckDone done) override {
            std::thread([d = std::move(done)] { d(DependencyStatus::Available); }).join();
        }
    };
    // This replaces the fake from SetUp, and has to happen before the sender is first asked for.
    AnalyticsManager::UseService(std::make_shared<Immediate>());
    AnalyticsManager* sender = AnalyticsManager::Instance();
    Step();
    EXPECT_FALSE(sender->isInitialized);
    Step();
    EXPECT_TRUE(sender->isInitialized);
}

TEST_F(AnalyticsSender, AFailedCheckIsLoggedOnceAndOnlyBlocksTheProperty) {
    PlayerData::Instance = std::make_shared<PlayerData>();
    AnalyticsManager* sender = AnalyticsManager::Instance();
    sender->waitForStartupCheck = false;
    Step();
    // Capturing starts after the Start frame, so the count covers only what the answer causes.
    // Three frames follow it: a sender that handled the stored answer again on each update would
    // log three errors instead of one.
    engine::LogCapture log;
    fake->pending(DependencyStatus::UnavailableUpdaterequired);
    Step(3);
    EXPECT_FALSE(sender->isInitialized);
    EXPECT_FALSE(sender->app.has_value());
    EXPECT_EQ(log.Count(spdlog::level::err), 1u);
    EXPECT_TRUE(log.Contains("UnavailableUpdaterequired"));
    // A failed check leaves events alone: the win is recorded while the property sent right after
    // it is not.
    sender->SendUserWin(1);
    sender->SendUserProperty();
    EXPECT_EQ(fake->events.size(), 1u);
    EXPECT_TRUE(fake->properties.empty());
}

TEST_F(AnalyticsSender, PropertyNeedsAPlayerRecord) {
    AnalyticsManager* sender = AnalyticsManager::Instance();
    Step();
    // The check is answered successfully first, so the missing player record is the only thing
    // left that can hold the property back.
    fake->pending(DependencyStatus::Available);
    Step();
    ASSERT_TRUE(sender->isInitialized);
    sender->SendUserProperty();  // no record yet: nothing, no crash
    EXPECT_TRUE(fake->properties.empty());
}

TEST_F(AnalyticsSender, EachNewSenderTakesOverTheInstance) {
    AnalyticsManager* first = AnalyticsManager::Instance();
    // Adding a second component by hand makes it the current instance, although the first one
    // still exists.
    auto* second = engine::GameObject::Create("second")->AddComponent<AnalyticsManager>();
    EXPECT_EQ(AnalyticsManager::Instance(), second);
    EXPECT_NE(first, second);
    // The frame after Destroy lets the removal take effect. The check that follows asks only for a
    // sender that is not null, not for a particular one.
    engine::GameObject::Destroy(&second->gameObject());
    Step();
    // With the latest sender gone a new one is made on demand rather than answering null.
    EXPECT_NE(AnalyticsManager::Instance(), nullptr);
}

// The desktop stand-in, started headless: the whole trace of a short run is the same each time,
// and the answer lands on the frame after Start.
class AnalyticsDesktop : public ServicesTest {
protected:
    // Plays four frames from a clean start and returns the whole trace. Shutting the engine down,
    // deleting the folder and enabling the trace again remove what the previous run left, which
    // would otherwise make two traces differ. The sends come before Step in each round, so they
    // meet the sender in the state the previous frame left it in.
    std::vector<std::string> Run() {
        engine::Engine::Shutdown();
        std::filesystem::remove_all(folder);
        Trace::Enable();
        PlayerData::Instance = std::make_shared<PlayerData>();
        PlayerData::Instance->MapPlay = PlayerMap(4, 0);
        AnalyticsManager* sender = AnalyticsManager::Instance();
        EXPECT_TRUE(sender->waitForStartupCheck) << "headless backend";
        for (int frame = 0; frame < 4; ++frame) {
            sender->SendUserPlay(frame);
            sender->SendUserProperty();
            Step();
        }
        // EXPECT is used because this method returns a value: the ASSERT macros contain a bare
        // return and compile only in functions returning void.
        EXPECT_TRUE(sender->isInitialized);
        return Trace::lines();
    }
};

TEST_F(AnalyticsDesktop, HeadlessStartUpGivesTheSameTraceEveryRun) {
    const auto first = Run();
    for (int run = 0; run < 5; ++run) ASSERT_EQ(Run(), first) << "run " << run;

    // Each run begins its trace anew, so these lines belong to the last of the six runs: one ready
    // line, not six.
    const auto ready = Trace::Find("analytics_ready");
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0]["status"], "Available");
    EXPECT_EQ(ready[0]["frame"], 2) << "Start runs in frame 1, the answer is taken in frame 2";
    // Property sends before frame 2's update found the sender not ready; later ones went out.
    const auto props = Trace::Find("analytics");
    // Rounds 0 and 1 send before the update of frame 2 and are refused; rounds 2 and 3 come after
    // it, which gives 2. Event lines share the tag and are told apart by having no
    // "user_property".
    int properties = 0;
    for (const auto& p : props) properties += p.contains("user_property") ? 1 : 0;
    EXPECT_EQ(properties, 2);
}

TEST_F(AnalyticsDesktop, WritesOneJsonLinePerCall) {
    PlayerData::Instance = std::make_shared<PlayerData>();
    PlayerData::Instance->MapPlay = PlayerMap(7, 0);
    AnalyticsManager* sender = AnalyticsManager::Instance();
    // Sent before the first frame: events do not wait for the check, so this becomes the first
    // line of the file.
    sender->SendUserPlay(7);
    Step(2);
    ASSERT_TRUE(sender->isInitialized);
    sender->SendVideoShow(RewardSource::HammerBooster);
    sender->SendVideoFailed();
    sender->SendUserProperty();

    const auto lines = ReadLines(folder / "analytics.jsonl");
    // Four sends give four lines, so the start-up check itself writes nothing to this file.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["event"], "Level_play");
    EXPECT_EQ(lines[0]["params"], nlohmann::json({{"level", "7"}}));
    EXPECT_EQ(lines[1]["event"], "ad_reward");
    EXPECT_EQ(lines[1]["params"], nlohmann::json({{"source", "HammerBooster"}}));
    EXPECT_EQ(lines[2]["event"], "ad_reward_fail ");
    // An event without parameters leaves the key out of the file instead of writing an empty
    // object.
    EXPECT_FALSE(lines[2].contains("params"));
    EXPECT_EQ(lines[3]["user_property"], "level_up");
    EXPECT_EQ(lines[3]["value"], "7");
    for (const auto& line : lines) EXPECT_TRUE(line["at_ms"].is_number_integer());
}

// Where the stand-in's check runs. On the caller's thread (as every headless sender has it) the
// answer is there when the call returns, so a replay's trace never waits on a thread that a busy
// machine is slow to run; on a worker it comes from another thread.
TEST_F(AnalyticsDesktop, CheckRunsOnTheCallersThreadOrOnAWorker) {
    using CheckOn = FileAnalyticsService::CheckOn;
    struct Case {
        const char* what;
        CheckOn on;
        bool onCaller;
    };
    for (const Case& c :
         {Case{"caller", CheckOn::Caller, true}, Case{"worker", CheckOn::Worker, false}}) {
        SCOPED_TRACE(c.what);
        FileAnalyticsService service(folder / "checked.jsonl", c.on);
        // The promise carries the id of the thread that ran the callback. The callback holds it by
        // reference, so the promise has to live until get() below has returned.
        std::promise<std::thread::id> answer;
        auto answered = answer.get_future();
        service.CheckAndFixDependenciesAsync([&answer](DependencyStatus status) {
            EXPECT_EQ(status, DependencyStatus::Available);
            answer.set_value(std::this_thread::get_id());
        });
        if (c.onCaller) {
            // A wait of zero seconds reports ready only if the value is already set. The worker
            // case skips this, since its answer may come before or after the call returns.
            ASSERT_EQ(answered.wait_for(std::chrono::seconds(0)), std::future_status::ready)
                << "answered before the call returned";
        }
        // get() blocks until the answer is there, so the worker case needs no sleep. The ids are
        // equal for Caller and differ for Worker.
        EXPECT_EQ(answered.get() == std::this_thread::get_id(), c.onCaller);
    }
}

TEST_F(AnalyticsDesktop, FileNameComesFromTheSettings) {
    ServicesConfig config;
    // The configured name replaces the default: the event has to land in this file, and no
    // analytics.jsonl may appear beside it.
    config.analytics.file = "events-today.jsonl";
    ServicesConfig::SetCurrent(config);
    AnalyticsManager::Instance()->SendAdBanner();
    EXPECT_EQ(ReadLines(folder / "events-today.jsonl").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder / "analytics.jsonl"));
}

}  // namespace
