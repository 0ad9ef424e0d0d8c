/*
 * Stands in for the analytics and attribution senders and shields each test from state that
 * outlives it. The fakes append what they are handed to public lists, which a test reads once the
 * code under test has run. The fixture puts the shared state (data folder, settings, injected
 * services, player record, trace) into a known condition before a test and clears it again
 * afterwards. Results can also be read back as JSON, from the trace through ServiceCalls or from a
 * file through ReadLines.
 */
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/trace.hpp"
#include "game/progress/player_data.hpp"
#include "services/analytics_manager.hpp"
#include "services/attribution_manager.hpp"
#include "services/services_config.hpp"
#include "support/engine_fixture.hpp"

// Records what the analytics sender hands over. The dependency check answers only when the
// test calls `pending`.
class FakeAnalytics : public IAnalyticsService {
public:
    struct Call {
        std::string name;
        std::vector<AnalyticsParameter> params;
        // Compares name and then parameters in order, so a test can check a whole `events` list
        // against an expected one in a single comparison.
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> events;
    std::vector<std::pair<std::string, std::string>> properties;
    CheckDone pending;
    int checks = 0;

    void CheckAndFixDependenciesAsync(CheckDone done) override {
        ++checks;
        // A second check replaces the callback of the first; `checks` still counts both.
        pending = std::move(done);
    }
    AnalyticsApp DefaultApp() override { return {"fake app"}; }
    void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& params) override {
        // The name is a view that may not outlive the call, so the record takes its own copy.
        events.push_back({std::string(name), params});
    }
    void SetUserProperty(std::string_view name, std::string_view value) override {
        properties.emplace_back(std::string(name), std::string(value));
    }
};

// A fake whose start-up check answers at once, so a test that steps frames does not wait for it.
class AnsweringAnalytics : public FakeAnalytics {
public:
    void CheckAndFixDependenciesAsync(CheckDone done) override {
        // The answer arrives before this call returns, and `pending` and `checks` stay untouched.
        done(DependencyStatus::Available);
    }
};

class FakeAttribution : public IAttributionService {
public:
    std::vector<std::string> sent;
    std::string key;
    // Tells "Init was not called" apart from "Init was called with an empty id".
    std::string appId = "<not set>";
    int starts = 0;

    void Init(std::string_view devKey, std::string_view id) override {
        key = devKey;
        appId = id;
    }
    void Start() override { ++starts; }
    void SendEvent(std::string_view name,
                   const std::map<std::string, std::string>& values) override {
        // The values are not recorded, so they are checked here; a failure names the event and the
        // event is still recorded.
        EXPECT_TRUE(values.empty()) << name;
        sent.emplace_back(name);
    }
};

// A headless engine, a data folder of its own for the stand-ins' files, default settings, no
// injected services, an empty record slot and a running trace.
class ServicesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // Test name plus process id keeps test processes running side by side apart: test "Sends"
        // in process 4242 gets "services_Sends_4242".
        folder = std::filesystem::path(testing::TempDir()) /
                 ("services_" + std::string(info->name()) + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        SetServicesDataFolder(folder);
        ServicesConfig::SetCurrent({});
        AnalyticsManager::UseService(nullptr);
        AttributionManager::UseService(nullptr);
        PlayerData::Instance.reset();
        Trace::Enable();
    }
    void TearDown() override {
        // The engine goes down first, while the folder, settings and services its objects may use
        // are still in place.
        EngineTest::TearDown();
        Trace::Disable();
        PlayerData::Instance.reset();
        AnalyticsManager::UseService(nullptr);
        AttributionManager::UseService(nullptr);
        ServicesConfig::Reset();
        SetServicesDataFolder({});
        std::filesystem::remove_all(folder);
    }

    // "analytics:<name>" / "attribution:<name>" for each service line traced from `from` on.
    static std::vector<std::string> ServiceCalls(std::size_t from = 0) {
        std::vector<std::string> out;
        const auto& lines = Trace::lines();
        // Passing an earlier line count as `from` limits the result to what was traced since; a
        // count at or past the end gives an empty list.
        for (std::size_t i = from; i < lines.size(); ++i) {
            const auto j = nlohmann::json::parse(lines[i]);
            const std::string event = j["event"];
            if ((event == "analytics" || event == "attribution") && j.contains("name")) {
                out.push_back(event + ":" + j["name"].get<std::string>());
            }
        }
        return out;
    }

    // Expects one JSON value per line. A file that cannot be opened gives an empty list, while a
    // line that is not JSON, even a blank one, throws.
    static std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
        std::vector<nlohmann::json> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }

    std::filesystem::path folder;
};
