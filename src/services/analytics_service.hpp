// The analytics service as the game uses it, and its desktop stand-in.
#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/json_lines_file.hpp"

// What the dependency check answers. Only Available lets the sender set the user property.
enum class DependencyStatus : int {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdating = 5,
    UnavailableUpdaterequired = 6,
    UnavailableOther = 7,
};

std::string_view DependencyStatusName(DependencyStatus status);

// The service's default app, kept by the sender once the check succeeded.
struct AnalyticsApp {
    std::string name;
};

// One event parameter: name and text value, in the order given.
using AnalyticsParameter = std::pair<std::string, std::string>;

class IAnalyticsService {
public:
    using CheckDone = std::function<void(DependencyStatus)>;

    virtual ~IAnalyticsService() = default;

    // Checks (and fixes) what the service needs. Returns at once; `done` runs later with the
    // answer, on any thread (a worker thread, as on the phone). `done` must only hand the answer
    // over: it may outlive whoever asked.
    virtual void CheckAndFixDependenciesAsync(CheckDone done) = 0;
    virtual AnalyticsApp DefaultApp() = 0;
    // Called on the main thread only.
    virtual void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& params) = 0;
    virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
};

// Desktop stand-in: one JSON line per call in a file, e.g.
//   {"at_ms":1700000000000,"event":"Level_play","params":{"level":"0"}}
//   {"at_ms":1700000000000,"user_property":"level_up","value":"3"}
// The dependency check makes sure the file's folder exists and the file can be opened for
// appending. It runs on a worker thread, as on the phone, or on the caller's: a headless run
// (tests, replays) must not depend on how fast a thread is scheduled, and the web build has no
// threads.
class FileAnalyticsService final : public IAnalyticsService {
public:
    enum class CheckOn { Worker, Caller };
    explicit FileAnalyticsService(std::filesystem::path file, CheckOn checkOn = CheckOn::Worker);
    // Waits for a check still running, so no thread outlives the service.
    ~FileAnalyticsService() override;

    void CheckAndFixDependenciesAsync(CheckDone done) override;
    AnalyticsApp DefaultApp() override { return {"[DEFAULT]"}; }
    void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& params) override;
    void SetUserProperty(std::string_view name, std::string_view value) override;

    const std::filesystem::path& path() const { return _file.path(); }

private:
    JsonLinesFile _file;
    std::filesystem::path _checkPath;  // copy read by the worker; never changed
    CheckOn _checkOn;
    std::future<void> _check;
};
