#include "services/analytics_manager.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include <spdlog/spdlog.h>

#include "common/singleton.hpp"
#include "common/trace.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/render/backend.hpp"
#include "game/progress/player_data.hpp"
#include "services/services_config.hpp"

namespace {

// How long the headless frame waits for a service that answers on a thread of its own before
// giving up on determinism (the desktop stand-in answers at once there).
constexpr auto kHeadlessCheckLimit = std::chrono::seconds(10);

}  // namespace

// The one place the worker thread and the main thread meet.
struct AnalyticsManager::StartupHandoff {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    DependencyStatus status = DependencyStatus::UnavailableOther;

    // Worker thread.
    void Complete(DependencyStatus value) {
        {
            std::lock_guard lock(mutex);
            done = true;
            status = value;
        }
        answered.notify_all();
    }
    // Main thread. With `wait`, blocks up to kHeadlessCheckLimit for the answer.
    std::optional<DependencyStatus> Take(bool wait) {
        std::unique_lock lock(mutex);
        if (wait) answered.wait_for(lock, kHeadlessCheckLimit, [this] { return done; });
        if (!done) return std::nullopt;
        return status;
    }
};

AnalyticsManager* AnalyticsManager::Instance() {
    if (!_instance) {
        auto* go = engine::GameObject::Create("AnalyticsManager");
        // One sender for the run: made again in every scene, its start-up check would run again
        // and isInitialized go back to false after each scene load.
        go->AddComponent<KeepOnSceneLoad>();
        // Taken here too: inside a build scope Awake runs later.
        _instance = engine::Handle<AnalyticsManager>(go->AddComponent<AnalyticsManager>());
    }
    return _instance.Get();
}

void AnalyticsManager::UseService(std::shared_ptr<IAnalyticsService> service) {
    _serviceForNew = std::move(service);
}

void AnalyticsManager::Awake() {
    _instance = engine::Handle<AnalyticsManager>(this);
    const engine::Backend* backend = engine::Backend::current();
    const bool deterministic = backend != nullptr && backend->deterministic();
    if (_serviceForNew) {
        _service = _serviceForNew;
    } else {
        // Headless, the desktop stand-in checks on this thread: its answer is there on the
        // frame after Start however busy the machine is, and no clock decides the trace.
        _service = std::make_shared<FileAnalyticsService>(
            ServicesDataFolder() / ServicesConfig::Current().analytics.file,
            deterministic ? FileAnalyticsService::CheckOn::Caller
                          : FileAnalyticsService::CheckOn::Worker);
    }
    waitForStartupCheck = deterministic;
}

void AnalyticsManager::Start() {
    _startup = std::make_shared<StartupHandoff>();
    _startFrame = engine::Time::frameCount();
    _checking = true;
    // The hand-off is shared with the callback, so a late answer finds it even after this
    // sender is gone.
    _service->CheckAndFixDependenciesAsync(
        [handoff = _startup](DependencyStatus status) { handoff->Complete(status); });
}

void AnalyticsManager::Update() {
    if (!_checking || engine::Time::frameCount() <= _startFrame) return;
    const auto status = _startup->Take(waitForStartupCheck);
    if (!status) {
        if (waitForStartupCheck) {
            spdlog::warn("Analytics start-up check did not answer in time; no longer waiting");
            waitForStartupCheck = false;
        }
        return;
    }
    FinishStartup(*status);
}

void AnalyticsManager::FinishStartup(DependencyStatus status) {
    _checking = false;
    if (Trace::enabled()) {
        Trace::Emit("analytics_ready", {{"status", std::string(DependencyStatusName(status))}});
    }
    if (status != DependencyStatus::Available) {
        spdlog::error("Could not resolve all analytics dependencies: {} ({})",
                      DependencyStatusName(status), static_cast<int>(status));
        return;
    }
    app = _service->DefaultApp();
    isInitialized = true;
}

void AnalyticsManager::Send(std::string_view name, std::vector<AnalyticsParameter> params) {
    if (Trace::enabled()) {
        Trace::Fields fields = {{"name", std::string(name)}};
        if (!params.empty()) {
            Trace::Fields values = Trace::Fields::object();
            for (const auto& [key, value] : params) values[key] = value;
            fields["params"] = std::move(values);
        }
        Trace::Emit("analytics", std::move(fields));
    }
    _service->LogEvent(name, params);
}

void AnalyticsManager::SendUserPlay(int v) {
    Send(AnalyticsEvent::playLevel, {{"level", std::to_string(v)}});
}

void AnalyticsManager::SendUserWin(int v) {
    Send(AnalyticsEvent::winLevel, {{"level", std::to_string(v)}});
}

void AnalyticsManager::SendUserLose(int v) {
    Send(AnalyticsEvent::loseLevel, {{"level", std::to_string(v)}});
}

void AnalyticsManager::SendUserProperty() {
    if (!isInitialized || !PlayerData::Instance) return;
    const std::string value = std::to_string(PlayerData::Instance->MapPlay.level);
    if (Trace::enabled()) {
        Trace::Emit("analytics",
                    {{"user_property", std::string(UserProperty::level_up)}, {"value", value}});
    }
    _service->SetUserProperty(UserProperty::level_up, value);
}

void AnalyticsManager::SendAdBanner() {
    Send(AnalyticsEvent::adsBanner);
}

void AnalyticsManager::SendInterCall() {
    Send(AnalyticsEvent::adIntersCall);
}

void AnalyticsManager::SendInterFailed() {
    Send(AnalyticsEvent::adIntersFail);
}

void AnalyticsManager::SendInterShow() {
    Send(AnalyticsEvent::adsInters);
}

void AnalyticsManager::SendVideoCall() {
    Send(AnalyticsEvent::ad_reward_call);
}

void AnalyticsManager::SendVideoFailed() {
    Send(AnalyticsEvent::ad_reward_fail);
}

void AnalyticsManager::SendVideoShow(RewardSource rewardRequest) {
    Send(AnalyticsEvent::ad_reward, {{"source", std::string(RewardSourceName(rewardRequest))}});
}
