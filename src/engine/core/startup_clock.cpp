/*
 * Keeps a list of named times, in milliseconds since static initialisation, in the order they were
 * first marked. Marking looks the name up first and appends only when it is absent, so both
 * recording and reading walk the same list from the front.
 */
#include "engine/core/startup_clock.hpp"

#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// Taken during static initialisation, before main runs.
const Clock::time_point g_start = Clock::now();

std::vector<std::pair<std::string, double>>& Marks() {
    // Allocated once and never freed, so destructors of static objects can still mark or read.
    static auto* marks = new std::vector<std::pair<std::string, double>>();
    return *marks;
}

}  // namespace

double StartupClock::SinceStart() {
    return std::chrono::duration<double, std::milli>(Clock::now() - g_start).count();
}

void StartupClock::Mark(std::string_view milestone) {
    if (Marked(milestone)) return;
    Marks().emplace_back(std::string(milestone), SinceStart());
}

bool StartupClock::Marked(std::string_view milestone) {
    return At(milestone) >= 0.0;
}

double StartupClock::At(std::string_view milestone) {
    for (const auto& [name, at] : Marks()) {
        if (name == milestone) return at;
    }
    return -1.0;
}

std::string StartupClock::Summary() {
    std::string out;
    // Starting from 0 makes the first gap run from program start: marks at 182.1 and 186.3 print
    // 182.1 and then 4.2.
    double previous = 0.0;
    for (const auto& [name, at] : Marks()) {
        char gap[32];
        std::snprintf(gap, sizeof gap, " %.1f ms", at - previous);
        if (!out.empty()) out += ", ";
        out += name;
        out += gap;
        previous = at;
    }
    return out;
}

void StartupClock::Reset() {
    Marks().clear();
}

}  // namespace engine
