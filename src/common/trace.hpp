#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The event trace of a play: one JSON object a line, each with its frame and game time. Off
// unless a replay, a recorder or a test switches it on; when off, Emit costs a branch.
class Trace {
public:
    using Fields = nlohmann::ordered_json;

    static bool enabled() { return _enabled; }
    // Starts collecting; `sink`, when given, also receives each line as it is made. Without
    // `keep` the lines go to the sink only and lines() stays empty, so a long run (a replay
    // printing its trace) does not grow in memory.
    static void Enable(std::function<void(const std::string&)> sink = {}, bool keep = true);
    static void Disable();

    // Records `event` with extra `fields` (an object, or null for none). The fields are built
    // before the call: test enabled() first on paths that run often, so a play without a trace
    // builds nothing.
    static void Emit(std::string_view event, Fields fields = nullptr);

    // Every line collected since Enable.
    static const std::vector<std::string>& lines();
    // Lines whose "event" is `event`.
    static std::vector<nlohmann::json> Find(std::string_view event);

private:
    static inline bool _enabled = false;
};
