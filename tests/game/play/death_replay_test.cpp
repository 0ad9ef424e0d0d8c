// After a catch the last three seconds play again, slowly, before the loss opens its popup.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/play/death_replay.hpp"
#include "support/level_fixture.hpp"

namespace {

// ---- the buffer ------------------------------------------------------------------------------

struct RateCase {
    const char* name;
    int framesPerSecond;
    double seconds;  // how long play ran before the catch
    // Three seconds times the rate, or every frame if play was shorter: 180 at 60 a second, but 30
    // after half a second.
    size_t kept;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RateCase; failures then print the name, not raw bytes.
void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name;
}

class DeathReplayWindow : public ::testing::TestWithParam<RateCase> {};

// Each frame carries its own number in hero.x, so both ends of the window can be read back. Ten
// seconds at 60 a second push 600 frames; with 180 kept, the newest holds 600 and the oldest 421.
TEST_P(DeathReplayWindow, HoldsExactlyTheLastThreeSeconds) {
    const RateCase& c = GetParam();
    DeathReplayBuffer buffer;
    const double dt = 1.0 / c.framesPerSecond;
    const int frames = static_cast<int>(std::lround(c.seconds * c.framesPerSecond));
    // Game time as the engine keeps it: a running sum of frame times.
    double time = 0.0;
    for (int i = 1; i <= frames; ++i) {
        time += dt;
        buffer.Push(time).hero.x = static_cast<float>(i);
    }
    // Fatal, because the reads below rely on the buffer holding this many frames.
    ASSERT_EQ(buffer.size(), c.kept);
    EXPECT_FLOAT_EQ(buffer.newest().hero.x, static_cast<float>(frames)) << "the newest is kept";
    // The subtraction is unsigned, so a row's kept must not exceed the frames it pushes.
    EXPECT_FLOAT_EQ(buffer.at(0).hero.x, static_cast<float>(frames - c.kept + 1))
        << "the oldest kept is the first frame of the last three seconds";
    for (size_t i = 1; i < buffer.size(); ++i) {
        EXPECT_LT(buffer.at(i - 1).time, buffer.at(i).time) << "oldest first, at " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(DeathReplay, DeathReplayWindow,
                         ::testing::Values(RateCase{"SixtyFramesAfterTenSeconds", 60, 10.0, 180},
                                           RateCase{"ThirtyFramesAfterTenSeconds", 30, 10.0, 90},
                                           RateCase{"SixtyFramesAfterAFullMinute", 60, 60.0, 180},
                                           RateCase{"CaughtWithinTheFirstSecond", 60, 0.5, 30},
                                           RateCase{"ThirtyFramesExactlyThreeSeconds", 30, 3.0,
                                                    90}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeathReplayBufferRoom, TakesAllItsRoomUpFrontAndRunsOnPastIt) {
    DeathReplayBuffer buffer;
    const size_t room = buffer.capacity();
    EXPECT_GE(room, 3u * 240u);
    // Frames closer together than the room allows: the oldest go first, nothing grows.
    double time = 0.0;
    // At a millisecond apart, three seconds would span about 3000 frames, so the room has to be
    // smaller than that for it to set the limit here.
    for (size_t i = 0; i < room * 3; ++i) buffer.Push(time += 0.001);
    EXPECT_EQ(buffer.size(), room);
    EXPECT_EQ(buffer.capacity(), room);
    buffer.Clear();
    EXPECT_TRUE(buffer.empty());
}

// ---- in a level ------------------------------------------------------------------------------

constexpr Vector2 kStart{0.0f, -2.0f};
constexpr Vector2 kCoin{3.0f, -5.0f};
constexpr Vector2 kFarCoin{-3.5f, -6.0f};
constexpr Vector2 kKey{-2.0f, -2.0f};
// Four units straight above the start, so holding Up leads into it; the coins and the key lie off
// that line.
constexpr Vector2 kGuard{0.0f, 2.0f};

class DeathReplayPlay : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        MapConfig config = OpenLevel(kStart, {kCoin, kFarCoin}, kKey);
        // The level's only guard, hence index 0 in the recorded dangers and as the catcher.
        config.spawnSecurityConfigs.push_back(StandingGuard(kGuard, "Watch"));
        StartCustomLevel(config);
    }
    // Stands a second, then walks up into the guard until it catches.
    static void WalkIntoTheGuard() {
        StepSeconds(1.0);  // standing at the start for a while first
        Press(engine::Key::Up);
        // ASSERT macros return from the function they stand in, so this helper has to be void, and
        // after a failure the calling test still goes on.
        ASSERT_TRUE(StepUntil([] { return hero()->isDie; }, 5.0)) << "the guard did not catch";
        Release(engine::Key::Up);
    }
    static DeathReplay* replay() { return DeathReplay::Instance(); }
    static float HeroY() { return hero()->transform().localPosition().y; }
};

TEST_F(DeathReplayPlay, ReplaysTheWalkSlowlyWithTheCatcherMarkedThenOpensTheLosePopup) {
    WalkIntoTheGuard();
    // Read right after the catch, as the live position that the replay must leave unchanged.
    const float caughtAt = HeroY();
    ASSERT_TRUE(StepUntil([] { return DeathReplay::Showing(); }, 3.0))
        << "no replay after the dying";
    EXPECT_TRUE(PopupsOpened().empty()) << "the replay comes before the popup";
    EXPECT_EQ(Status(), GameStatus::Prepair);
    ASSERT_NE(replay()->marker(), nullptr);
    EXPECT_TRUE(replay()->marker()->activeSelf());
    ASSERT_EQ(replay()->catcher(), 0);

    // Three seconds back the hero was still walking up from below where it was caught; the
    // replay shows it there, and the real hero is back in place once the frame is drawn.
    engine::Engine::Step(kFrame);
    const size_t first = replay()->shownFrame();
    // The index counts from the oldest frame kept, so a small one means the replay has only just
    // begun.
    EXPECT_LT(first, 3u);
    EXPECT_FLOAT_EQ(HeroY(), caughtAt) << "the live hero is put back after each frame";
    const ReplayFrame& shown = replay()->buffer().at(first);
    // More than a unit below the live hero, so the frame comes from the walk and not from the
    // catch.
    EXPECT_LT(shown.hero.y, caughtAt - 1.0f);
    const ReplayPose& guard = shown.dangers[0];
    EXPECT_FLOAT_EQ(replay()->marker()->transform().localPosition().x, guard.x);
    EXPECT_FLOAT_EQ(replay()->marker()->transform().localPosition().y, guard.y);

    // At half speed one second of real time shows half a second of play.
    const double startShown = replay()->buffer().at(replay()->shownFrame()).time;
    StepSeconds(1.0);
    const double nowShown = replay()->buffer().at(replay()->shownFrame()).time;
    // Only whole recorded frames are shown, so each of the two readings can be off by up to one
    // frame.
    EXPECT_NEAR(nowShown - startShown, 0.5, 2 * kFrame);

    // Three seconds at half speed last six, and one has already passed, so seven leave room to
    // spare.
    ASSERT_TRUE(StepUntil([] { return !PopupsOpened().empty(); }, 7.0));
    EXPECT_FALSE(DeathReplay::Showing());
    EXPECT_FALSE(replay()->marker()->activeSelf());
    EXPECT_EQ(PopupsOpened(), std::vector<std::string>{"lose"});
    const auto ends = Trace::Find("death_replay_end");
    ASSERT_EQ(ends.size(), 1u);
    // The fallback is the opposite of the expected value, so an event without the field fails too.
    EXPECT_FALSE(ends[0].value("skipped", true));
    EXPECT_FLOAT_EQ(HeroY(), caughtAt);
}

TEST_F(DeathReplayPlay, RecordsTheGuardsTheMapHasNowAfterItSpawnsThemAnew) {
    Step(2);
    ASSERT_EQ(replay()->buffer().newest().dangerCount, 1);
    EXPECT_FLOAT_EQ(replay()->buffer().newest().dangers[0].x, kGuard.x);
    // The same number of guards, elsewhere: the recorder must not go on with the old ones.
    map()->StoreHouseSpawnSecurity({StandingGuard({2.5f, 1.0f}, "Other")});
    // Still one guard, so a recorder that compared only the counts would miss the change.
    ASSERT_EQ(map()->secuMonster.size(), 1u);
    Step(1);
    const ReplayFrame& newest = replay()->buffer().newest();
    ASSERT_EQ(newest.dangerCount, 1);
    EXPECT_FLOAT_EQ(newest.dangers[0].x, 2.5f);
    EXPECT_FLOAT_EQ(newest.dangers[0].y, 1.0f);
    // Now the count changes as well, from one to two, and index 1 must be the second guard of the
    // list.
    map()->StoreHouseSpawnSecurity({StandingGuard({-1.0f, 3.0f}), StandingGuard({1.0f, 3.0f})});
    Step(1);
    ASSERT_EQ(replay()->buffer().newest().dangerCount, 2);
    EXPECT_FLOAT_EQ(replay()->buffer().newest().dangers[1].x, 1.0f);
}

struct SkipCase {
    const char* name;
    // A plain function pointer, so the lambdas in the rows cannot capture anything.
    void (*skip)();
};

void PrintTo(const SkipCase& c, std::ostream* os) {
    *os << c.name;
}

class DeathReplaySkip : public DeathReplayPlay, public ::testing::WithParamInterface<SkipCase> {};

// Ten frames in, a replay of about six seconds is far from over, so its end one step after the
// input must come from the skip.
TEST_P(DeathReplaySkip, EndsTheReplayAndOpensThePopupAtOnce) {
    WalkIntoTheGuard();
    ASSERT_TRUE(StepUntil([] { return DeathReplay::Showing(); }, 3.0));
    Step(10);
    // This only queues the input; the step that follows lets the game take it.
    GetParam().skip();
    Step(1);
    EXPECT_FALSE(DeathReplay::Showing());
    EXPECT_FALSE(replay()->marker()->activeSelf());
    // The short limit tells this from a replay that runs its full length before the popup.
    ASSERT_TRUE(StepUntil([] { return !PopupsOpened().empty(); }, 0.2))
        << "the popup opens at once after a skip";
    const auto ends = Trace::Find("death_replay_end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].value("skipped", false));
}

INSTANTIATE_TEST_SUITE_P(
    DeathReplay, DeathReplaySkip,
    ::testing::Values(
        SkipCase{"AnyKey", [] { engine::Input::QueueKey(engine::Key::Space, true); }},
        SkipCase{"ATap",
                 [] {
                     // The press alone is enough to skip; no release is queued.
                     engine::Input::QueuePointer(engine::InputEvent::Type::PointerDown, {540, 900});
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
