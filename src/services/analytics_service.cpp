/*
 * Stands in for an analytics service by appending each event and user property to a file as a JSON
 * record stamped with the wall clock. Its dependency check amounts to testing whether that file
 * can be opened for writing, either on the caller's thread or on a worker, and the result goes to
 * the caller's callback.
 */
#include "services/analytics_service.hpp"

#include <fstream>
#include <system_error>

std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value outside the enum, such as a bad cast.
    return "UnavailableOther";
}

FileAnalyticsService::FileAnalyticsService(std::filesystem::path file, CheckOn checkOn)
    : _file(file), _checkPath(std::move(file)), _checkOn(checkOn) {}

FileAnalyticsService::~FileAnalyticsService() {
    // A check still running is waited for, so its callback has returned before the service is
    // gone. The future is not valid when no check was ever started.
    if (_check.valid()) _check.wait();
}

void FileAnalyticsService::CheckAndFixDependenciesAsync(CheckDone done) {
    if (_check.valid()) _check.wait();
    // On the caller's thread the check runs here, and its answer is waiting when the caller
    // next looks. The web build has no threads: it always checks here.
    bool here = _checkOn == CheckOn::Caller;
#ifdef __EMSCRIPTEN__
    here = true;
#endif
    // The task owns copies of the path and callback and never touches the service's members. A
    // deferred task runs only when waited for, hence the wait below.
    _check = std::async(
        here ? std::launch::deferred : std::launch::async,
        [path = _checkPath, done = std::move(done)] {
            std::error_code ec;
            // The error code form does not throw; a folder that could not be made shows up as a
            // failed open instead.
            if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
            // Append mode creates a missing file and keeps what an existing one holds.
            const bool writable =
                static_cast<bool>(std::ofstream(path, std::ios::binary | std::ios::app));
            done(writable ? DependencyStatus::Available : DependencyStatus::UnavailablePermission);
        });
    if (here) _check.wait();
}

void FileAnalyticsService::LogEvent(std::string_view name,
                                    const std::vector<AnalyticsParameter>& params) {
    // The ordered type keeps the fields as inserted: SendUserWin(3) gives at_ms, then event
    // "level_win", then params {"level": "3"}. A key given twice keeps its last value.
    nlohmann::ordered_json line = {{"at_ms", WallClockMs()}, {"event", std::string(name)}};
    if (!params.empty()) {
        nlohmann::ordered_json values = nlohmann::ordered_json::object();
        for (const auto& [key, value] : params) values[key] = value;
        line["params"] = std::move(values);
    }
    _file.Append(line);
}

void FileAnalyticsService::SetUserProperty(std::string_view name, std::string_view value) {
    _file.Append({{"at_ms", WallClockMs()},
                  {"user_property", std::string(name)},
                  {"value", std::string(value)}});
}
