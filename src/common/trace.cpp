/*
 * Turns events into single-line JSON texts and passes them to a sink, a stored list, or both.
 * Enable, Disable and Emit share one State; Emit records nothing until Enable has run. Find reads
 * the stored lines back by parsing them again.
 */
#include "common/trace.hpp"

#include <cstdio>

#include "engine/core/time.hpp"

namespace {

struct State {
    std::vector<std::string> lines;
    std::function<void(const std::string&)> sink;
    bool keep = true;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

void Trace::Enable(std::function<void(const std::string&)> sink, bool keep) {
    S().lines.clear();
    S().sink = std::move(sink);
    // Without a sink the lines are kept whatever `keep` says, or they would go nowhere.
    S().keep = keep || !S().sink;
    _enabled = true;
}

void Trace::Disable() {
    _enabled = false;
    // The collected lines stay readable after this; the next Enable clears them.
    S().sink = {};
}

void Trace::Emit(std::string_view event, Fields fields) {
    if (!_enabled) return;
    Fields line = Fields::object();
    line["frame"] = engine::Time::frameCount();
    // Game time in milliseconds, so the text does not depend on float printing.
    line["time_ms"] = static_cast<long long>(engine::Time::time() * 1000.0 + 0.5);
    line["event"] = std::string(event);
    if (fields.is_object()) {
        // A field named "frame", "time_ms" or "event" replaces the value set above.
        for (auto& [k, v] : fields.items()) line[k] = v;
    }
    std::string text = line.dump();
    // The sink runs first, as the move below gives the text away.
    if (S().sink) S().sink(text);
    if (S().keep) S().lines.push_back(std::move(text));
}

const std::vector<std::string>& Trace::lines() { return S().lines; }

std::vector<nlohmann::json> Trace::Find(std::string_view event) {
    std::vector<nlohmann::json> out;
    for (const auto& l : S().lines) {
        auto j = nlohmann::json::parse(l);
        if (j.value("event", "") == event) out.push_back(std::move(j));
    }
    return out;
}
