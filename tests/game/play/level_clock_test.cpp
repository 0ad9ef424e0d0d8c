// The level clock: 240 seconds of game time from its first display, held by a pause, and gone
// for good once a check finds the level out of Playing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/level_fixture.hpp"
#include "ui/screens/game_play_ui_manager.hpp"

namespace {

class LevelClock : public LevelTest {
protected:
    // A level with one coin out of the hero's way, so nothing but the clock can end it.
    void StartQuietLevel() { StartCustomLevel(OpenLevel({0, 1}, {{3.5f, 2}}, {-3.5f, 2})); }

    static double TimeOf(const nlohmann::json& line) {
        return line["time_ms"].get<double>() / 1000.0;
    }
};

std::vector<int> CountdownFrom240() {
    std::vector<int> out;
    for (int s = 240; s >= 1; --s) out.push_back(s);
    return out;
}

TEST_F(LevelClock, CountsFrom240To1ThenLosesWithoutShowingZero) {
    StartQuietLevel();
    const double started = engine::Time::time();
    const bool ended = StepUntil([] { return Status() == GameStatus::Lose; }, 260.0);
    ASSERT_TRUE(ended) << "the clock never ended the level";

    EXPECT_EQ(ClockShown(), CountdownFrom240());
    const auto clock = Trace::Find("clock");
    EXPECT_EQ(clock.front()["text"], "04:00");
    EXPECT_EQ(clock.back()["text"], "00:01");
    EXPECT_EQ(gm()->playUIManager->shownSeconds(), 1) << "the HUD keeps 1 after the loss";

    const auto ends = Trace::Find("end_level");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]["status"], "Lose");
    const double first = TimeOf(clock.front());
    EXPECT_NEAR(first, started, kFrame + 1e-3) << "04:00 shows as play starts";
    EXPECT_NEAR(TimeOf(ends[0]) - first, 240.0, kFrame + 1e-3);
    EXPECT_NEAR(TimeOf(ends[0]) - TimeOf(clock.back()), 1.0, kFrame + 1e-3)
        << "the loss comes one second after 1 is shown";
    EXPECT_EQ(PopupsOpened(), std::vector<std::string>{"lose"});
}

TEST_F(LevelClock, APauseHoldsTheClock) {
    StartQuietLevel();
    StepSeconds(10.5);
    const int before = gm()->timeInGame;
    const size_t shownBefore = ClockShown().size();

    engine::Time::SetTimeScale(0.0f);  // what the pause popup does
    StepSeconds(30.0);
    EXPECT_EQ(gm()->timeInGame, before);
    EXPECT_EQ(ClockShown().size(), shownBefore) << "nothing shown while paused";
    EXPECT_EQ(Status(), GameStatus::Playing) << "a pause does not change the state";

    engine::Time::SetTimeScale(1.0f);
    const double resumedReal = engine::Time::unscaledTime();
    ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Lose; }, 260.0));
    EXPECT_EQ(ClockShown(), CountdownFrom240());
    const auto clock = Trace::Find("clock");
    const auto ends = Trace::Find("end_level");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_NEAR(TimeOf(ends[0]) - TimeOf(clock.front()), 240.0, kFrame + 1e-3)
        << "240 s of game time, the pause excluded";
    EXPECT_NEAR(engine::Time::unscaledTime() - resumedReal, 240.0 - 10.5, 2 * kFrame)
        << "the 30 s of pause were added to the real time";
}

// A stretch out of Playing ends the clock only if a tick's check falls inside it.
struct StopCase {
    const char* name;
    GameStatus held;
    double startAfterTick;  // seconds after a tick the stretch begins
    double length;          // seconds the stretch lasts
    bool clockGoesOn;
};

class LevelClockStop : public LevelClock, public ::testing::WithParamInterface<StopCase> {};

TEST_P(LevelClockStop, EndsForGoodOnlyWhenATickFindsPlayStopped) {
    const StopCase& c = GetParam();
    StartQuietLevel();
    // 5 ticks have been shown (240..236); the next check comes at 5 s.
    StepSeconds(4.0 + c.startAfterTick);
    ASSERT_EQ(ClockShown().size(), 5u);
    gm()->SetGameStatus(c.held);
    StepSeconds(c.length);
    gm()->SetGameStatus(GameStatus::Playing);
    const size_t shownAtResume = ClockShown().size();

    if (c.clockGoesOn) {
        EXPECT_TRUE(StepUntil([] { return Status() == GameStatus::Lose; }, 250.0));
        EXPECT_EQ(ClockShown(), CountdownFrom240());
    } else {
        StepSeconds(250.0);
        EXPECT_EQ(ClockShown().size(), shownAtResume) << "no clock value after the stretch";
        EXPECT_EQ(ClockShown().back(), 236) << "the HUD keeps the last value shown";
        EXPECT_EQ(Status(), GameStatus::Playing) << "the clock can no longer end the level";
        EXPECT_TRUE(Trace::Find("end_level").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    LevelClock, LevelClockStop,
    ::testing::Values(StopCase{"SkillAcrossATick", GameStatus::StopBySkill, 0.5, 1.0, false},
                      StopCase{"TutorialAcrossATick", GameStatus::Stop, 0.5, 1.0, false},
                      StopCase{"DyingAcrossATick", GameStatus::Prepair, 0.2, 3.0, false},
                      StopCase{"SkillBetweenTicks", GameStatus::StopBySkill, 0.2, 0.5, true},
                      StopCase{"TutorialBetweenTicks", GameStatus::Stop, 0.2, 0.5, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
