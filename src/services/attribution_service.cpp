/*
 * Turns attribution calls into timestamped JSON lines, except Init, which only sets the flag that
 * the line from Start reports.
 */
#include "services/attribution_service.hpp"

void FileAttributionService::Init(std::string_view devKey, std::string_view appId) {
    (void)appId;
    // Only whether a key was given is remembered; the key itself goes nowhere.
    _keySet = !devKey.empty();
}

void FileAttributionService::Start() {
    _file.Append({{"at_ms", WallClockMs()}, {"started", true}, {"developer_key_set", _keySet}});
}

void FileAttributionService::SendEvent(std::string_view name,
                                       const std::map<std::string, std::string>& values) {
    // Begun as an explicit object so that an event without values is written with {} and not null.
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values) map[key] = value;
    _file.Append({{"at_ms", WallClockMs()}, {"event", std::string(name)}, {"values", map}});
}
