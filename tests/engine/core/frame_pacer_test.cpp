#include "engine/core/frame_pacer.hpp"

#include <gtest/gtest.h>

#include <vector>

using engine::FramePacer;
using namespace std::chrono_literals;

namespace {

// A pacer on a pretend clock: each case runs frames of given lengths and checks how long the
// pacer slept after each one.
struct PacingCase {
    const char* name;
    std::vector<std::chrono::milliseconds> frames;
    std::vector<std::chrono::microseconds> sleeps;
};

class FramePacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(FramePacing, SleepsToTheNextFrameAndNeverCatchesUpInABurst) {
    const PacingCase& c = GetParam();
    FramePacer::Clock::time_point now{};
    std::vector<std::chrono::microseconds> slept;
    FramePacer pacer(50.0, [&](FramePacer::Clock::time_point until) {
        slept.push_back(std::chrono::duration_cast<std::chrono::microseconds>(until - now));
        now = until;
    });
    for (auto frame : c.frames) {
        now += frame;
        size_t before = slept.size();
        pacer.Wait(now);
        if (slept.size() == before) slept.push_back(0us);
    }
    EXPECT_EQ(slept, c.sleeps);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FramePacing,
    ::testing::Values(
        // 50 Hz: a frame every 20 ms.
        PacingCase{"QuickFramesWaitOutThePeriod", {2ms, 5ms, 19ms}, {20000us, 15000us, 1000us}},
        PacingCase{"ALateFrameIsNotFollowedByARush", {2ms, 45ms, 3ms}, {20000us, 0us, 17000us}},
        // Vsync already held each frame for a whole period: nothing more is slept.
        PacingCase{"FramesThatTakeThePeriodSleepNothing", {20ms, 20ms, 21ms}, {20000us, 0us, 0us}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FramePacer, ZeroRateNeverSleeps) {
    int sleeps = 0;
    FramePacer pacer(0.0, [&](FramePacer::Clock::time_point) { ++sleeps; });
    for (int i = 0; i < 3; ++i) pacer.Wait();
    EXPECT_EQ(sleeps, 0);
}

}  // namespace
