// Sends named events with text parameters, and the one user property, to the analytics service:
// level starts, wins and losses, the player's progress and each step of the ad flows. Every
// event sent is also put into the event trace ("analytics").
//
// Start-up: Start asks the service to check its dependencies; the answer may arrive on a worker
// thread. That thread only fills a locked hand-off slot; the sender's Update, on the main
// thread, takes the answer from it and sets `app` and `isInitialized`, never earlier than the
// frame after Start. With a headless backend (tests, replays) Update waits on that frame for the
// answer, so the frame at which `isInitialized` turns true, and with it the trace, is the same
// every run. Events are handed to the service whether or not the check has finished; only the
// user property waits for it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "services/analytics_service.hpp"
#include "services/reward_source.hpp"

// The analytics event names.
struct AnalyticsEvent {
    static constexpr std::string_view ad_reward_call = "ad_reward_call";
    static constexpr std::string_view ad_reward = "ad_reward";
    // The trailing space is part of the name the dashboards know.
    static constexpr std::string_view ad_reward_fail = "ad_reward_fail ";
    static constexpr std::string_view playLevel = "Level_play";
    static constexpr std::string_view winLevel = "level_win";
    static constexpr std::string_view loseLevel = "level_lose";
    static constexpr std::string_view adsInters = "ad_inters";
    static constexpr std::string_view adIntersFail = "ad_inters_fail";
    static constexpr std::string_view adIntersCall = "ad_inters_call";
    static constexpr std::string_view adsBanner = "ad_banner";
};

class AnalyticsManager : public engine::Component {
public:
    struct UserProperty {
        static constexpr std::string_view level_up = "level_up";
    };

    // The sender everyone calls: the one created last. When there is none, one is made on a
    // new scene object (it belongs to the current scene).
    static AnalyticsManager* Instance();
    // The service the senders created from now on talk to; null (the default) for the desktop
    // stand-in writing ServicesConfig's analytics file in the data folder.
    static void UseService(std::shared_ptr<IAnalyticsService> service);

    // True once the service reported its dependencies available. Main thread only.
    bool isInitialized = false;
    // The service's default app, kept after a successful check.
    std::optional<AnalyticsApp> app;
    // Wait for the check's answer on the frame after Start (see above). Set at creation from
    // the backend (headless: true); may be changed before Start.
    bool waitForStartupCheck = false;

    // "Level_play" with "level" = v, the zero-based level index.
    void SendUserPlay(int v);
    // "level_win" with "level" = v.
    void SendUserWin(int v);
    // "level_lose" with "level" = v.
    void SendUserLose(int v);
    // User property "level_up" = MapPlay.level of the player record. Only once initialised
    // and while a record exists; otherwise nothing.
    void SendUserProperty();
    void SendAdBanner();
    void SendInterCall();
    void SendInterFailed();
    void SendInterShow();
    void SendVideoCall();
    void SendVideoFailed();
    // "ad_reward" with "source" = the value's name ("Saveme", "HammerBooster", "BurnBooster",
    // "Hint").
    void SendVideoShow(RewardSource rewardRequest);

    void Awake() override;
    void Start() override;
    void Update() override;

    struct StartupHandoff;

private:
    void Send(std::string_view name, std::vector<AnalyticsParameter> params = {});
    void FinishStartup(DependencyStatus status);

    static inline engine::Handle<AnalyticsManager> _instance;
    static inline std::shared_ptr<IAnalyticsService> _serviceForNew;

    std::shared_ptr<IAnalyticsService> _service;
    std::shared_ptr<StartupHandoff> _startup;
    std::uint64_t _startFrame = 0;
    bool _checking = false;
};
