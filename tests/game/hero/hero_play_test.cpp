// The hero in the real level scene: facing, directions outside play, moving per axis against
// walls, and what each contact does.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/play/death_replay.hpp"

#include "engine/physics/collider.hpp"
#include "game/world/pooling.hpp"
#include "support/level_fixture.hpp"

namespace {

using engine::Key;

// Runs the hero through custom levels in the real scene and checks how it turns, walks, stops at
// walls, collects, wins and gets caught. Each test builds a level with StartWith, moves the hero
// by key, stick or Teleport, steps the engine by hand and then reads the hero, the game status and
// the trace. Contacts need frames to arrive, so a Teleport is followed by steps before its result
// is checked. Delays are measured on the game clock, which a pause or slow motion changes, or on
// the unscaled clock where real seconds count.
class HeroPlay : public LevelTest {
protected:
    // Hero at (0, 1) in the open band of the first level's picture; coins and the key well
    // away from it unless a test puts them near.
    void StartWith(std::vector<Vector2> coins, std::vector<SpawnSecurityConfig> guards = {},
                   Vector2 keyPos = {-3.5f, 2.0f}) {
        MapConfig config = OpenLevel({0, 1}, std::move(coins), keyPos);
        // The guards have to be in the config before the level starts, since the level is built
        // from it.
        config.spawnSecurityConfigs = std::move(guards);
        StartCustomLevel(config);
    }
    // Puts the hero on `at` and lets the contact arrive (it comes in the step after the move).
    static void TouchAt(Vector2 at) {
        Teleport(at);
        Step(2);
    }
};

// ---- facing ---------------------------------------------------------------------------------

struct FacingCase {
    const char* name;
    std::vector<std::pair<Key, bool>> keys;  // key, down; one frame each
    // The hero is mirrored to face left: -1 is left and 1 is right. In the cases below directAnim
    // goes with it, 1 for left and 0 for right.
    float scaleX;
    int directAnim;
};

// Names the case in failure messages.
void PrintTo(const FacingCase& c, std::ostream* os) {
    *os << c.name;
}

class HeroFacing : public HeroPlay, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(HeroFacing, OnlyHorizontalPressesTurnTheHero) {
    const FacingCase& c = GetParam();
    StartWith({{3.5f, 2.0f}});
    for (auto [key, down] : c.keys) {
        // One event and one frame at a time, so a press and its release are never handled in the
        // same frame.
        engine::Input::QueueKey(key, down);
        Step();
    }
    EXPECT_FLOAT_EQ(hero()->transform().localScale().x, c.scaleX);
    EXPECT_EQ(hero()->directAnim, c.directAnim);
}

// Keys without a release entry stay down. In the last case Right is pressed while Left is still
// held, and the later press decides the facing. Up and Down leave both the scale and directAnim as
// the last horizontal press set them, or at the starting values.
INSTANTIATE_TEST_SUITE_P(
    HeroPlay, HeroFacing,
    ::testing::Values(
        FacingCase{"StartsFacingRight", {}, 1.0f, 0},
        FacingCase{"LeftTurnsLeft", {{Key::Left, true}}, -1.0f, 1},
        FacingCase{"ReleasingLeftKeepsLeft", {{Key::Left, true}, {Key::Left, false}}, -1.0f, 1},
        FacingCase{"UpAfterLeftKeepsLeft",
                   {{Key::Left, true}, {Key::Left, false}, {Key::Up, true}, {Key::Up, false}},
                   -1.0f,
                   1},
        FacingCase{"DownAfterLeftKeepsLeft", {{Key::Left, true}, {Key::Down, true}}, -1.0f, 1},
        FacingCase{"UpAloneKeepsRight", {{Key::Up, true}, {Key::Down, true}}, 1.0f, 0},
        FacingCase{"RightAfterLeftTurnsBack", {{Key::Left, true}, {Key::Right, true}}, 1.0f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- directions outside play ------------------------------------------------------------------

class HeroOutOfPlay : public HeroPlay, public ::testing::WithParamInterface<GameStatus> {};

// A direction is taken at the moment of the press and only while Playing. The test first checks
// that nothing was set, then resumes play to show that nothing was put aside either.
TEST_P(HeroOutOfPlay, DropsDirectionsGivenOutsidePlaying) {
    StartWith({{3.5f, 2.0f}});
    gm()->SetGameStatus(GetParam());
    Press(Key::Left);
    Press(Key::Up);
    Step();
    EXPECT_FLOAT_EQ(hero()->speedHorizon.x, 0.0f);
    EXPECT_FLOAT_EQ(hero()->speedVertical.y, 0.0f);
    EXPECT_FLOAT_EQ(hero()->transform().localScale().x, 1.0f) << "no turn either";

    gm()->SetGameStatus(GameStatus::Playing);
    // Taken after play resumes, so any movement in the next half second would come from the
    // earlier presses.
    const engine::Vec2 before = HeroPos();
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(HeroPos().x, before.x) << "the press was dropped, not kept for later";
    EXPECT_FLOAT_EQ(HeroPos().y, before.y);
}

INSTANTIATE_TEST_SUITE_P(HeroPlay, HeroOutOfPlay,
                         ::testing::Values(GameStatus::Prepair, GameStatus::Stop,
                                           GameStatus::StopBySkill, GameStatus::Win,
                                           GameStatus::Lose),
                         [](const auto& info) { return std::string(GameStatusName(info.param)); });

// The counterpart of the dropped presses: a direction accepted while Playing survives a stop. Only
// the movement is held back, and it resumes without a new press.
TEST_F(HeroPlay, StandsStillOutsidePlayingEvenWithADirectionSet) {
    StartWith({{3.5f, 2.0f}});
    Press(Key::Right);
    // Lets the press take effect while the game is still Playing; after the status change it would
    // be dropped.
    Step();
    gm()->SetGameStatus(GameStatus::StopBySkill);
    const engine::Vec2 before = HeroPos();
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(HeroPos().x, before.x);
    gm()->SetGameStatus(GameStatus::Playing);
    StepSeconds(0.5);
    // Half a second at full speed. The margin of 0.05 leaves room for the frame steps.
    EXPECT_NEAR(HeroPos().x - before.x, 0.5f * hero()->speed, 0.05f)
        << "the held direction goes on once play resumes";
}

// ---- walls ----------------------------------------------------------------------------------

struct WallCase {
    const char* name;
    // Takes a world position and returns true inside the wall. The same function draws the level's
    // picture and later checks where the hero ended up.
    std::function<bool(float, float)> wall;
    std::vector<Key> keys;
    bool xBlocked, yBlocked;
    // Read only for an axis that is not blocked; on a blocked one the value is ignored.
    float dx, dy;  // direction signs of the free moves
};

// Names the case in failure messages.
void PrintTo(const WallCase& c, std::ostream* os) {
    *os << c.name;
}

class HeroWall : public HeroPlay, public ::testing::WithParamInterface<WallCase> {};

TEST_P(HeroWall, AWallOnOneAxisLeavesTheOtherFree) {
    const WallCase& c = GetParam();
    StartWith({{3.5f, 2.0f}});
    // Replaces the first level's picture with one drawn from the case's wall, after the level has
    // started.
    UsePicture(PlanPicture(c.wall));
    // The walls begin 0.4 from the origin, so from here the hero has a short free stretch before
    // it meets one.
    Teleport({0.0f, 0.0f});
    for (Key key : c.keys) Press(key);
    Step();
    // Measured after the frame that took the keys, so the whole second below is spent moving.
    const engine::Vec2 start = HeroPos();
    StepSeconds(1.0);
    const engine::Vec2 end = HeroPos();
    // The distance covered in the one second of stepping, expected in full on each free axis. Two
    // held keys do not share the speed: in NoWallDiagonal both x and y travel this far, unlike a
    // diagonal stick, which is scaled down.
    const float travel = hero()->speed * 1.0f;
    if (c.xBlocked) {
        // Stopping is not instant, because the hero may first cross the gap to the wall. It has to
        // stop within 0.25 of its start although the wall itself begins at 0.4, as it keeps some
        // distance.
        EXPECT_LT(std::fabs(end.x - start.x), 0.25f) << "stopped at the wall";
    } else {
        EXPECT_NEAR(end.x - start.x, c.dx * travel, 0.1f);
    }
    if (c.yBlocked) {
        EXPECT_LT(std::fabs(end.y - start.y), 0.25f) << "stopped at the wall";
    } else {
        EXPECT_NEAR(end.y - start.y, c.dy * travel, 0.1f);
    }
    // No probe ever entered the wall: the hero's centre stays at least the probe reach away.
    EXPECT_FALSE(c.wall(end.x, end.y));
}

// Each walled case holds two keys and blocks just one of them, so a hero that stopped altogether
// on contact would fail on the free axis. The last case has no wall and shows the undisturbed
// walk.
INSTANTIATE_TEST_SUITE_P(HeroPlay, HeroWall,
                         ::testing::Values(WallCase{"WallRightSlideUp",
                                                    [](float x, float) { return x > 0.4f; },
                                                    {Key::Right, Key::Up},
                                                    true,
                                                    false,
                                                    1,
                                                    1},
                                           WallCase{"WallLeftSlideDown",
                                                    [](float x, float) { return x < -0.4f; },
                                                    {Key::Left, Key::Down},
                                                    true,
                                                    false,
                                                    -1,
                                                    -1},
                                           WallCase{"WallAboveSlideRight",
                                                    [](float, float y) { return y > 0.4f; },
                                                    {Key::Right, Key::Up},
                                                    false,
                                                    true,
                                                    1,
                                                    1},
                                           WallCase{"WallBelowSlideLeft",
                                                    [](float, float y) { return y < -0.4f; },
                                                    {Key::Left, Key::Down},
                                                    false,
                                                    true,
                                                    -1,
                                                    -1},
                                           WallCase{"NoWallDiagonal",
                                                    [](float, float) { return false; },
                                                    {Key::Right, Key::Up},
                                                    false,
                                                    false,
                                                    1,
                                                    1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Held against the shipped first level's outer wall, at the desktop loop's frame time and at
// the longest frame it lets through (0.1 s), the hero stops short of the wall: its centre never
// reaches a black pixel.
struct HoldCase {
    const char* name;
    Key key;
    // Seconds per step. A longer frame means a longer move at once, which is what could carry the
    // hero past a thin check.
    double frameTime;
};

// Names the case in failure messages.
void PrintTo(const HoldCase& c, std::ostream* os) {
    *os << c.name;
}

class HeroHold : public HeroPlay, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HeroHold, HoldingADirectionIntoAWallNeverGetsIn) {
    const HoldCase& c = GetParam();
    // The coin is far from the start, to keep it out of the way of the walk.
    StartWith({{3.5f, 7.0f}});
    Teleport({0.0f, 1.0f});
    Press(c.key);
    // The picture the level itself uses for its walls, read in place and not copied.
    const engine::Picture& plan = *map()->tture;
    engine::Vec2 last = HeroPos();
    // Eight seconds of holding the key, whatever the frame time: about 480 steps at 60 a second,
    // 80 steps at 0.1 s.
    for (int i = 0; i < static_cast<int>(8.0 / c.frameTime); ++i) {
        Step(1, c.frameTime);
        last = HeroPos();
        int column = 0;
        int row = 0;
        // The game's own conversion from world to pixel, so the test looks at the same pixel the
        // level would.
        StoreHouse::PixelOf(plan, last.x, last.y, column, row);
        const engine::Color under = plan.GetPixel(column, row);
        // Black counts as wall, with a little room for rounding in each channel. It is checked
        // after every frame, because a hero that entered the wall and came out again would look
        // fine at the end.
        ASSERT_FALSE(under.r < 0.01f && under.g < 0.01f && under.b < 0.01f)
            << "the hero's centre is in a wall at (" << last.x << ", " << last.y << ")";
    }
    const engine::Vec2 stopped = last;
    // The key is still held. Exact equality is wanted afterwards: creeping or trembling against
    // the wall by the smallest amount would fail.
    StepSeconds(1.0, c.frameTime);
    EXPECT_EQ(HeroPos().x, stopped.x) << "stopped for good";
    EXPECT_EQ(HeroPos().y, stopped.y);
}

INSTANTIATE_TEST_SUITE_P(HeroPlay, HeroHold,
                         ::testing::Values(HoldCase{"Right60", Key::Right, 1.0 / 60.0},
                                           HoldCase{"Left60", Key::Left, 1.0 / 60.0},
                                           HoldCase{"Up60", Key::Up, 1.0 / 60.0},
                                           HoldCase{"Down60", Key::Down, 1.0 / 60.0},
                                           HoldCase{"RightLongFrames", Key::Right, 0.1},
                                           HoldCase{"UpLongFrames", Key::Up, 0.1},
                                           HoldCase{"DownLongFrames", Key::Down, 0.1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- joystick --------------------------------------------------------------------------------

struct StickCase {
    const char* name;
    engine::Vec3 move;
    // Fractions of hero()->speed, so the cases hold whatever speed the hero is given.
    float vx, vy;  // expected world units per second, in units of the hero's speed
};

// Names the case in failure messages.
void PrintTo(const StickCase& c, std::ostream* os) {
    *os << c.name;
}

class HeroStick : public HeroPlay, public ::testing::WithParamInterface<StickCase> {};

TEST_P(HeroStick, SplitsTheStickIntoBothAxes) {
    const StickCase& c = GetParam();
    StartWith({{3.5f, 2.0f}});
    // Gives the hero a direction first, so that CentredStops has something to stop. The second
    // call replaces it before any frame is stepped.
    hero()->MoveWithJoystick({1.0f, 0.0f, 0.0f});
    hero()->MoveWithJoystick(c.move);
    const engine::Vec2 start = HeroPos();
    StepSeconds(0.5);
    // The distance at full speed over the half second just stepped.
    const float s = hero()->speed * 0.5f;
    EXPECT_NEAR(HeroPos().x - start.x, c.vx * s, 0.02f);
    EXPECT_NEAR(HeroPos().y - start.y, c.vy * s, 0.02f);
}

// The stick gives a direction and not a strength: it is scaled to length 1 over all three parts. A
// push of 0.1 or of 3 therefore walks at full speed, and (1, 1, 0) becomes 0.7071 on each axis.
// The depth part counts in the length but moves nothing, so (1, 0, 1) walks at 0.7071. A centred
// stick has no direction and yields zero.
INSTANTIATE_TEST_SUITE_P(
    HeroPlay, HeroStick,
    ::testing::Values(StickCase{"FullRight", {3.0f, 0.0f, 0.0f}, 1.0f, 0.0f},
                      StickCase{"DiagonalKeepsTheSpeed", {1.0f, 1.0f, 0.0f}, 0.7071f, 0.7071f},
                      StickCase{"SmallStickIsStillFullSpeed", {0.0f, -0.1f, 0.0f}, 0.0f, -1.0f},
                      StickCase{"DepthPartSlowsTheWalk", {1.0f, 0.0f, 1.0f}, 0.7071f, 0.0f},
                      StickCase{"CentredStops", {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- coins and key ----------------------------------------------------------------------------

TEST_F(HeroPlay, EachCoinAddsOneHundredToTheLevelAndThePlayer) {
    StartWith({{2.0f, 1.0f}, {-2.0f, 1.0f}, {0.0f, 2.0f}});
    std::vector<int> announced;
    // The event passes the change and not the new total, so three coins announce 100 three times.
    player().CoinChanged.Add([&announced](int change) { announced.push_back(change); });
    const int startTotal = player().coin();
    // Saves made while the level was starting are in the trace already, so only the difference
    // counts.
    const size_t savesBefore = Trace::Find("save").size();

    const std::vector<Vector2> at{{2.0f, 1.0f}, {-2.0f, 1.0f}, {0.0f, 2.0f}};
    for (size_t i = 0; i < at.size(); ++i) {
        TouchAt(at[i]);
        // The running total after this coin: 100 for the first, 300 for the third.
        const int taken = static_cast<int>(i + 1) * 100;
        EXPECT_EQ(hero()->coinTakeCurrentLevel, taken) << "coin " << i;
        EXPECT_EQ(player().coin(), startTotal + taken) << "coin " << i;
    }
    EXPECT_EQ(announced, (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(Trace::Find("save").size(), savesBefore) << "taking a coin saves nothing";
    EXPECT_EQ(Trace::Find("coin").size(), 3u);
}

TEST_F(HeroPlay, ACoinCountsOnceWhateverTheHeroDoesOnIt) {
    StartWith({{2.0f, 1.0f}, {-2.0f, 1.0f}});
    TouchAt({2.0f, 1.0f});
    ASSERT_EQ(hero()->coinTakeCurrentLevel, 100);
    // The coin's shrink is still running here, which is the first of three moments at which a
    // second count could slip in.
    StepSeconds(0.2);  // stays on it while it shrinks
    TouchAt({0.0f, 1.0f});
    TouchAt({2.0f, 1.0f});  // back on it before the shrink is over
    EXPECT_EQ(hero()->coinTakeCurrentLevel, 100);
    StepSeconds(1.0);
    TouchAt({0.0f, 1.0f});
    TouchAt({2.0f, 1.0f});  // and after it
    EXPECT_EQ(hero()->coinTakeCurrentLevel, 100);
    EXPECT_EQ(Trace::Find("coin").size(), 1u);

    // The first coin of the level, the one taken above. The other was never touched.
    Coin* coin = Coins().front();
    EXPECT_TRUE(coin->gameObject().activeSelf()) << "a taken coin stays in the scene";
    EXPECT_FLOAT_EQ(coin->transform().localScale().x, 0.0f) << "shrunk to nothing";
    // With the collider off, coming back to the same place brings no new contact, and so no second
    // count.
    EXPECT_FALSE(coin->GetComponent<engine::Collider>()->enabled());
    EXPECT_EQ(KeyObject(), nullptr) << "one coin of two is no reason for the key";
}

TEST_F(HeroPlay, TheKeyAppearsAtKeyPosThreeTenthsOfASecondAfterTheLastCoin) {
    StartWith({{2.0f, 1.0f}, {-2.0f, 1.0f}}, {}, {-3.0f, 2.0f});
    TouchAt({2.0f, 1.0f});
    // Much longer than the key's delay, so a key started by the first of two coins would have
    // appeared by now.
    StepSeconds(1.0);
    EXPECT_EQ(KeyObject(), nullptr);
    Teleport({-2.0f, 1.0f});
    Step();  // the contact comes in this step
    ASSERT_EQ(hero()->coinTakeCurrentLevel, 200);
    // The key's delay is measured from the frame in which the last coin was counted.
    const double lastCoin = engine::Time::time();
    Teleport({1.0f, 0.0f});  // the key's place does not depend on the hero's
    ASSERT_TRUE(StepUntil([] { return KeyObject() != nullptr; }, 1.0));
    // The key can only appear on a frame, so it may be up to one frame off 0.3 s; the tiny extra
    // absorbs rounding.
    EXPECT_NEAR(engine::Time::time() - lastCoin, 0.3, kFrame + 1e-6);
    engine::GameObject* key = KeyObject();
    // The key hangs under the map, which is why its place is compared in local coordinates.
    EXPECT_EQ(key->transform().parent(), &map()->transform());
    EXPECT_FLOAT_EQ(key->transform().localPosition().x, -3.0f);
    EXPECT_FLOAT_EQ(key->transform().localPosition().y, 2.0f);
    ASSERT_EQ(Trace::Find("key").size(), 1u);
    StepSeconds(2.0);
    EXPECT_EQ(Trace::Find("key").size(), 1u) << "the key is made once";
}

TEST_F(HeroPlay, APauseHoldsTheKeyBack) {
    StartWith({{2.0f, 1.0f}}, {}, {-3.0f, 2.0f});
    Teleport({2.0f, 1.0f});
    Step();
    ASSERT_EQ(hero()->coinTakeCurrentLevel, 100);
    // The coin is counted but its 0.3 s have not passed. At scale zero the next 5 s of frames add
    // nothing to the game clock.
    engine::Time::SetTimeScale(0.0f);
    StepSeconds(5.0);
    EXPECT_EQ(KeyObject(), nullptr) << "no key while the pause popup is open";
    engine::Time::SetTimeScale(1.0f);
    // Now 0.25 s of game time are spent, still short of 0.3; the 0.1 s that follow bring it to
    // 0.35 and past the delay.
    StepSeconds(0.25);
    EXPECT_EQ(KeyObject(), nullptr);
    StepSeconds(0.1);
    EXPECT_NE(KeyObject(), nullptr) << "0.3 s of game time after the coin";
}

TEST_F(HeroPlay, ALevelWithoutCoinsNeverShowsTheKey) {
    // Nothing is ever collected here, so no coin can be the last one. Having zero coins left from
    // the beginning must not count as having taken them all.
    StartWith({});
    Press(Key::Right);
    StepSeconds(3.0);
    EXPECT_EQ(KeyObject(), nullptr);
    EXPECT_TRUE(Trace::Find("key").empty());
}

TEST_F(HeroPlay, TouchingTheKeyWinsAndHidesItAtOnce) {
    StartWith({{2.0f, 1.0f}}, {}, {-3.0f, 2.0f});
    TouchAt({2.0f, 1.0f});
    // Longer than the 0.3 s the key waits after the only coin.
    StepSeconds(0.5);
    ASSERT_NE(KeyObject(), nullptr);
    // Fetched before the touch, so the same object can still be asked whether it is active once it
    // is hidden.
    engine::GameObject* key = KeyObject();
    Teleport({-3.0f, 2.0f});
    ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Win; }, 0.1));
    EXPECT_FALSE(key->activeSelf()) << "hidden in the frame of the touch";
    EXPECT_EQ(PopupsOpened(), std::vector<std::string>{"win"});
}

// ---- caught -------------------------------------------------------------------------------------

TEST_F(HeroPlay, CaughtDuringEatPlaysDieAndKeepsIt) {
    // The second coin stays on the floor, so the first one does not set off the key while the
    // catch is tested.
    StartWith({{2.0f, 1.0f}, {-3.0f, 0.0f}}, {StandingGuard({3.0f, 1.0f})});
    TouchAt({2.0f, 1.0f});
    ASSERT_EQ(hero()->currentAnimation(), Const::AnimationHeroEat);
    TouchAt({3.0f, 1.0f});  // well inside the 0.4 s of "eat"
    EXPECT_TRUE(hero()->isDie);
    EXPECT_EQ(hero()->currentAnimation(), Const::AnimationHeroDie);
    // Well past the end of the eat animation, when a pending return to idle would have replaced
    // die.
    StepSeconds(1.5);
    EXPECT_EQ(hero()->currentAnimation(), Const::AnimationHeroDie)
        << "the end of eat must not bring idle back";
}

TEST_F(HeroPlay, CaughtRunsHalfSpeedTwoRealSecondsThenOneSecondThenTheReplayThenLoses) {
    StartWith({{3.5f, 2.0f}}, {StandingGuard({2.0f, 1.0f})});
    Teleport({2.0f, 1.0f});
    ASSERT_TRUE(StepUntil([] { return hero()->isDie; }, 0.1));
    // Play stops in the moment of the catch; Lose follows only after the slow motion and the
    // replay.
    EXPECT_EQ(Status(), GameStatus::Prepair);
    // With its collider off the hero cannot be caught a second time while the sequence runs.
    EXPECT_FALSE(hero()->GetComponent<engine::Collider>()->enabled());
    // Two clocks are noted because they drift apart: during slow motion the game clock gains only
    // half of what the real one does.
    const double caughtReal = engine::Time::unscaledTime();
    const double caughtGame = engine::Time::time();

    double lastHalf = 0.0;
    double replayReal = 0.0;
    double endReal = 0.0;
    // Runs until the loss is seen, and gives up after 12 real seconds so a sequence that never
    // finishes fails instead of hanging.
    while (endReal == 0.0 && engine::Time::unscaledTime() - caughtReal < 12.0) {
        Step();
        const double since = engine::Time::unscaledTime() - caughtReal;
        // Overwritten on every slow frame, so it ends up holding the last moment at half speed.
        // The exact comparison works because 0.5 has an exact float value.
        if (engine::Time::timeScale() == 0.5f) lastHalf = since;
        // Set once, on the first frame in which the replay is showing.
        if (replayReal == 0.0 && DeathReplay::Showing()) replayReal = since;
        if (Status() == GameStatus::Lose) endReal = since;
    }
    EXPECT_NEAR(lastHalf, 2.0, 2 * kFrame) << "half speed for two real seconds";
    EXPECT_NEAR(replayReal, 3.0, 2 * kFrame) << "then one second at normal speed, then the replay";
    EXPECT_GT(endReal, replayReal) << "the loss comes after the replay";
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    const auto ends = Trace::Find("end_level");
    ASSERT_EQ(ends.size(), 1u);
    const auto replayEnds = Trace::Find("death_replay_end");
    ASSERT_EQ(replayEnds.size(), 1u);
    // On the game clock, two real seconds at half speed make 1 s and the normal second adds
    // another, so the loss cannot come before 2 s.
    EXPECT_GE(ends[0]["time_ms"].get<double>() / 1000.0 - caughtGame, 2.0 - 2 * kFrame);
    // The two trace entries may be in the same frame or in neighbouring ones.
    EXPECT_LE(ends[0]["frame"].get<int>() - replayEnds[0]["frame"].get<int>(), 1)
        << "the loss follows the replay at once";
    EXPECT_EQ(PopupsOpened(), std::vector<std::string>{"lose"}) << "no video is ever ready";
}

TEST_F(HeroPlay, TheHitBurstGoesWhereTheGuardIsClosestToTheHero) {
    StartWith({{3.5f, 2.0f}}, {StandingGuard({2.0f, 1.0f})});
    // The box reaches 0.3 to each side of x = 2, so its left edge is at 1.7. The hero's height of
    // 1.1 lies within the box, which makes (1.7, 1.1) the closest point: not the guard's centre
    // and not the hero's.
    Teleport({1.5f, 1.1f});  // left of the guard's box (0.6 wide), overlapping its edge
    ASSERT_TRUE(StepUntil([] { return hero()->isDie; }, 0.1));
    const auto bursts = ObjectsNamed("FXbum");
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(bursts[0]->transform().position().x, 1.7f, 0.02f);
    EXPECT_NEAR(bursts[0]->transform().position().y, 1.1f, 0.02f);
}

TEST_F(HeroPlay, AWalkingGuardCatchesAHeroStandingStill) {
    // The route runs along y = 1, straight through the hero's place at (0, 1). From end to end it
    // is 6 units, 4 s at speed 1.5, so the guard passes the hero within the 6 s allowed below.
    SpawnSecurityConfig walker(SecurityType::Red, "walker", 1.5f, {{-3.0f, 1.0f}, {3.0f, 1.0f}},
                               {3.0f, 1.0f}, {});
    StartWith({{3.5f, 7.0f}}, {walker});
    ASSERT_TRUE(StepUntil([] { return hero()->isDie; }, 6.0)) << "the guard walked through";
    EXPECT_EQ(Status(), GameStatus::Prepair);
    // The contact has to come from the guard's movement alone; without a key or a Teleport the
    // hero stays exactly where it started.
    EXPECT_EQ(HeroPos().x, 0.0f) << "the hero did not move";
}

TEST_F(HeroPlay, TheHitBurstStartsAtHalfSizeAndIsBackInThePoolAFifthOfASecondLater) {
    StartWith({{3.5f, 2.0f}}, {StandingGuard({2.0f, 1.0f})});
    Teleport({2.0f, 1.0f});
    ASSERT_TRUE(StepUntil([] { return hero()->isDie; }, 0.1));
    const auto bursts = ObjectsNamed("FXbum");
    ASSERT_EQ(bursts.size(), 1u);
    // The same object is followed through its life, since it goes back to the pool and is not
    // destroyed.
    engine::GameObject* burst = bursts[0];
    EXPECT_TRUE(burst->activeSelf());
    // The burst may already have grown a little in the frame that made it, hence the margin.
    EXPECT_NEAR(burst->transform().localScale().x, 0.5f, 0.03f) << "starts at half size";
    const double start = engine::Time::time();
    ASSERT_TRUE(StepUntil([burst] { return !burst->activeSelf(); }, 1.0));
    EXPECT_NEAR(engine::Time::time() - start, 0.2, kFrame + 1e-6) << "0.2 s of game time";
    // Full size again by the time it is put away, so the half size does not stay on the pooled
    // object.
    EXPECT_FLOAT_EQ(burst->transform().localScale().x, 1.0f);
    // Inactive alone would not prove the return; the pool has to count it as well.
    EXPECT_EQ(Pooling::Instance()->CountOf(PoolingType::fxVaCham), 1u);
}

}  // namespace
