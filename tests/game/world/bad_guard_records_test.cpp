// A guard or fan record that cannot be set up is left out of the level with one log line
// naming the level and the record; the rest of the level plays.
#include <memory>
#include <mutex>

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>

#include "game/guards/guards_fixture.hpp"

namespace {

// Keeps the error lines the game logs.
class ErrorLines : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Holds message texts in the order they were logged, so a test can check both how many there
    // were and what each says.
    std::vector<std::string> lines;

protected:
    // The base sink calls this with its mutex held. The payload is a view that lasts only for the
    // call, so its text is copied; it is the bare message, without the time and level a pattern
    // would add.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (msg.level >= spdlog::level::err)
            lines.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}
};

// `reason` is a piece of the expected log line, not the whole of it, so several cases can share
// one.
struct BadRecord {
    const char* name;
    SpawnSecurityConfig record;
    const char* reason;
};

class BadGuardRecords : public GuardTest {};

TEST_F(BadGuardRecords, AreLeftOutWithOneLineEach) {
    auto fan = [](std::vector<std::string> params, SecurityType type = SecurityType::CanhQuatCong) {
        return SpawnSecurityConfig(type, "bad", 0.0f, {}, {2.0f, 2.0f}, std::move(params));
    };
    // The defaults keep each case to a single fault: the point cases carry a valid "1", and the
    // case without parameters has two points.
    auto ninja = [](std::vector<Vector2> points, std::vector<std::string> params = {"1"}) {
        return SpawnSecurityConfig(SecurityType::Ninja, "bad", 1.0f, std::move(points), {},
                                   std::move(params));
    };
    const BadRecord cases[] = {
        {"a kind outside the table", fan({"1", "90"}, static_cast<SecurityType>(9)), "kind 9"},
        {"a negative kind", fan({"1", "90"}, static_cast<SecurityType>(-1)), "kind -1"},
        {"a fan without its spin", fan({"1"}), "_params[1] is missing"},
        {"a fan without settings", fan({}, SecurityType::Quat1Canh), "_params[0] is missing"},
        {"a scale that is no number", fan({"big", "90"}), "_params[0] \"big\" is not a number"},
        {"a number with a tail", fan({"1.5x", "90"}), "not a number"},
        {"a decimal comma", fan({"1,5", "90"}), "not a number"},
        {"an empty text", fan({"", "90"}), "not a number"},
        {"a ninja without its hiding time", ninja({{0, 0}, {1, 0}}, {}), "_params[0] is missing"},
        {"a ninja of one point", ninja({{0, 0}}), "whole segment"},
        {"a ninja of no point", ninja({}), "whole segment"},
    };
    for (const BadRecord& c : cases) {
        SCOPED_TRACE(c.name);
        auto sink = std::make_shared<ErrorLines>();
        // Taken off again by position, so no other sink may be added before the pop_back below.
        spdlog::default_logger()->sinks().push_back(sink);
        // The bad record sits between two good ones, at index 1 counting from 0, so the checks
        // also show that loading goes on past it.
        Play({Guard("good", {-2.0f, 2.0f}), c.record, Fan("fine", {0.0f, 4.0f})});
        spdlog::default_logger()->sinks().pop_back();
        EXPECT_EQ(Status(), GameStatus::Playing) << "never a wait for ever";
        EXPECT_EQ(map()->secuMonster.size(), 1u);
        EXPECT_EQ(map()->secuFan.size(), 1u);
        // Stops here on any other count, since lines[0] is read next.
        ASSERT_EQ(sink->lines.size(), 1u);
        const std::string& line = sink->lines[0];
        EXPECT_NE(line.find("level 0"), std::string::npos) << line;
        EXPECT_NE(line.find("record 1 (\"bad\")"), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        // One test plays a level per case, so the engine is shut down and the scenes registered
        // again before the next Play.
        engine::Engine::Shutdown();
        RegisterScenes();
    }
}

TEST(GuardParams, ReadDecimalTextWithAPointWhateverTheLocale) {
    const std::pair<const char*, float> good[] = {
        {"1.5", 1.5f}, {"-120", -120.0f}, {"0", 0.0f}, {"2", 2.0f}, {".5", 0.5f}, {"1e2", 100.0f},
    };
    for (auto [text, value] : good) {
        auto read = ParamValue({text}, 0);
        ASSERT_TRUE(read) << text;
        EXPECT_FLOAT_EQ(*read, value) << text;
    }
    // Some of these would pass a C-style parser: it skips the leading space, stops at the comma
    // and accepts "nan" and "inf". "1e99" is well formed but beyond a float's range of about
    // 3.4e38.
    for (const char* text : {"", " 1", "1 ", "1,5", "nan", "inf", "1e99", "abc", "--1"}) {
        EXPECT_FALSE(ParamValue({text}, 0)) << "\"" << text << "\"";
    }
    EXPECT_FALSE(ParamValue({}, 0));
}

}  // namespace
