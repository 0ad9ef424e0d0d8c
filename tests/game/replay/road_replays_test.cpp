// Replays that play the whole road through the screens: from the home screen into a level, a
// loss revived by save me with its video watched, a win, the next level from the win popup.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/replay/replay.hpp"

namespace fs = std::filesystem;

namespace {

fs::path RoadFile(const std::string& name) {
    return fs::path(NIGHTSHIFT_TEST_DATA) / "replays" / (name + ".json");
}

// The data folder is cleared before and after the run. Two calls in one test use the same path, so
// without this the second playback would start from the progress saved by the first, and the
// traces could differ.
std::vector<std::string> Play(const Replay& replay) {
    const fs::path data =
        fs::temp_directory_path() / ("nightshift-road-" + std::to_string(::getpid()));
    fs::remove_all(data);
    auto lines = RunReplay(replay, {data});
    fs::remove_all(data);
    return lines;
}

// The trace reduced to the steps of the road: buttons, popups, ends, states, the video.
std::vector<std::string> Road(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        // A line that is not JSON throws here and fails the test, so the trace may hold nothing
        // else.
        const auto j = nlohmann::json::parse(line);
        // A missing field reads as an empty text, which matches none of the steps below. A missing
        // level reads as -1, so it can't pass for level 0.
        const std::string event = j.value("event", "");
        if (event == "button") out.push_back("button " + j.value("button", ""));
        if (event == "popup") out.push_back("popup " + j.value("popup", ""));
        if (event == "end_level") {
            out.push_back("end " + j.value("status", "") + " " +
                          std::to_string(j.value("level", -1)));
        }
        // Other status values are left out. "playing" therefore appears once when a level starts
        // and again after a revival or in the next level.
        if (event == "status" && j.value("status", "") == "Playing") out.push_back("playing");
        if (event == "revived") out.push_back("revived");
        if (event == "ad" && j.value("ad", "") == "rewarded")
            out.push_back("video " + j.value("what", ""));
    }
    return out;
}

// The road lists the steps in full and in order, so an extra popup or button fails just as a
// missing one does.
struct RoadCase {
    const char* file;
    std::vector<std::string> road;
};

class RoadReplay : public ::testing::TestWithParam<RoadCase> {};

TEST_P(RoadReplay, PlaysTheRoadThroughTheScreensTheSameEveryTime) {
    auto replay = LoadReplayFile(RoadFile(GetParam().file));
    ASSERT_TRUE(replay) << replay.Error();
    EXPECT_TRUE(replay->home);
    // The full traces are compared with each other first, which catches differences the reduced
    // road would hide.
    const auto first = Play(*replay);
    const auto second = Play(*replay);
    EXPECT_EQ(first, second);
    EXPECT_EQ(Road(first), GetParam().road);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, RoadReplay,
    ::testing::Values(RoadCase{"road_win_next",
                               {"button Play", "playing", "end Win 0", "popup win",
                                "button NextLevel", "playing"}},
                      RoadCase{"road_save_me",
                               {"button Play", "playing", "end Lose 2", "popup saveme",
                                "button SaveMe", "video requested", "video shown", "button AdClose",
                                "video rewarded", "video closed", "revived", "playing"}}),
    [](const auto& info) { return std::string(info.param.file); });

// Both settings are checked as true and as false, so a parser that ignored the text and gave a
// fixed answer would fail one half.
TEST(RoadReplayFile, TheHomeAndAdsSettingsRoundTrip) {
    Replay replay;
    replay.home = true;
    replay.ads = true;
    auto back = ParseReplay(ReplayToJson(replay));
    ASSERT_TRUE(back) << back.Error();
    EXPECT_TRUE(back->home);
    EXPECT_TRUE(back->ads);
    auto plain = ParseReplay(ReplayToJson(Replay{}));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->home);
    EXPECT_FALSE(plain->ads);
}

}  // namespace
