// Guards on their routes in the real level scene, stepped by hand: the loop route's step and
// arrival, the orange guard's facing, the ninja's segments, appearing and hiding.
#include <cmath>

#include <gtest/gtest.h>

#include "game/guards/guards_fixture.hpp"

namespace {

class GuardRoutes : public GuardTest {};

TEST_F(GuardRoutes, AOneUnitWalkArrivesWithinTheArrivalDistance) {
    Play({Guard("walker", {0.0f, 2.0f}, 1.0f, {{1.0f, 2.0f}, {0.0f, 2.0f}})});
    auto* walker = Named<WalkingSecurity>("walker");
    ASSERT_NE(walker, nullptr);
    // Speed 1 at 0.1 s a frame: 0.1 a frame. After five frames 0.5 is left (0.25 >= 0.2, still
    // short); after the sixth 0.4 (0.16 < 0.2): the point counts as reached.
    for (int frame = 1; frame <= 5; ++frame) {
        Step(1, 0.1);
        EXPECT_NEAR(Local(walker).x, 0.1f * static_cast<float>(frame), 1e-5f) << "frame " << frame;
        EXPECT_EQ(walker->routeIndex(), 0) << "frame " << frame;
    }
    Step(1, 0.1);
    EXPECT_NEAR(Local(walker).x, 0.6f, 1e-5f);
    EXPECT_EQ(walker->routeIndex(), 1);
    // From there it heads back to the second point (the route's corners are cut).
    Step(1, 0.1);
    EXPECT_NEAR(Local(walker).x, 0.5f, 1e-5f);
}

TEST_F(GuardRoutes, LandsOnItsPointWithoutOvershootAndAOnePointRouteStaysThere) {
    Play({Guard("one", {0.0f, 2.0f}, 3.0f, {{1.0f, 2.0f}}),
          Guard("close", {-2.0f, 2.0f}, 1.0f, {{-1.6f, 2.0f}, {-3.0f, 2.0f}})});
    auto* one = Named<WalkingSecurity>("one");
    auto* close = Named<WalkingSecurity>("close");
    // A point 0.4 away (0.16 < 0.2) counts as reached on the first frame of play.
    Step(1, 0.1);
    EXPECT_EQ(close->routeIndex(), 1);
    // 0.3 a frame toward a point 1 away: never past it, then on it for good.
    Step(3, 0.1);
    EXPECT_NEAR(Local(one).x, 1.0f, 1e-5f);
    for (int i = 0; i < 20; ++i) {
        Step(1, 0.1);
        EXPECT_EQ(Local(one).x, 1.0f);
        EXPECT_EQ(Local(one).y, 2.0f);
        EXPECT_EQ(one->routeIndex(), 0) << "each frame the index wraps back to the one point";
    }
}

TEST_F(GuardRoutes, RoutesStandStillOutsidePlayingAndGoOnFromThere) {
    Play({Guard("walker", {0.0f, 2.0f}, 1.0f, {{3.0f, 2.0f}, {0.0f, 2.0f}})});
    auto* walker = Named<WalkingSecurity>("walker");
    Step(3, 0.1);
    const float at = Local(walker).x;
    for (GameStatus held : {GameStatus::StopBySkill, GameStatus::Stop, GameStatus::Prepair}) {
        gm()->SetGameStatus(held);
        Step(10, 0.1);
        EXPECT_EQ(Local(walker).x, at) << GameStatusName(held);
    }
    gm()->SetGameStatus(GameStatus::Playing);
    Step(1, 0.1);
    EXPECT_NEAR(Local(walker).x, at + 0.1f, 1e-5f);
}

TEST_F(GuardRoutes, AGuardWithoutARouteStandsAtItsStart) {
    Play({Guard("post", {1.5f, 1.0f})});
    Step(30);
    EXPECT_EQ(Local(Named("post")).x, 1.5f);
    EXPECT_EQ(Local(Named("post")).y, 1.0f);
}

// The orange guard turns toward the point it walks to, at the start and at each point
// reached, never in between; the red guard of the levels does the same.
TEST_F(GuardRoutes, TheGuardFacesItsNextPointOnlyWhenItReachesOne) {
    Play({Guard("red", {0.0f, 2.0f}, 1.0f, {{1.0f, 2.0f}, {1.0f, 4.0f}, {-2.0f, 4.0f}})});
    auto* red = Named<WalkingSecurity>("red");
    ASSERT_NE(red->skeleton(), nullptr);
    EXPECT_EQ(Animation(red->skeleton()), Const::EnemyRightIdle) << "first point to the right";
    // Reached (1, 2) early, at 0.6; now the next point (1, 4) is to the right still.
    Step(6, 0.1);
    EXPECT_EQ(red->routeIndex(), 1);
    EXPECT_EQ(Animation(red->skeleton()), Const::EnemyRightIdle);
    // Walking up toward (1, 4), then on to (-2, 4): left once that point is reached.
    while (red->routeIndex() == 1) Step(1, 0.1);
    EXPECT_EQ(Animation(red->skeleton()), Const::EnemyLeftIdle);
}

TEST_F(GuardRoutes, AGuardRightBelowItsPointTossesACoinForItsFacing) {
    // The white guard keeps its template's look; the orange one, standing straight below its
    // point, picks left or right from the seeded generator, each about half the time.
    int left = 0;
    constexpr int kTries = 200;
    Play({Guard("red", {0.0f, 2.0f})});
    for (int i = 0; i < kTries; ++i) {
        engine::GameObject* object = Pooling::Instance()->Pop(PoolingType::SecurityOrange);
        ASSERT_NE(object, nullptr);
        object->transform().SetParent(&map()->transform(), true);
        auto* orange = object->GetComponent<SecurityOrange>();
        orange->Init(Guard("orange", {1.0f, 0.0f}, 1.0f, {{1.0f, 3.0f}}));
        if (Animation(orange->skeleton()) == Const::EnemyLeftIdle) ++left;
        Pooling::Instance()->Push(PoolingType::SecurityOrange, object);
    }
    EXPECT_GT(left, kTries * 35 / 100);
    EXPECT_LT(left, kTries * 65 / 100);

    engine::GameObject* white = Pooling::Instance()->Pop(PoolingType::SecurityWhite);
    auto* guard = white->GetComponent<SecurityWhite>();
    ASSERT_NE(guard, nullptr);
    guard->Init(Guard("white", {1.0f, 0.0f}, 1.0f, {{-2.0f, 0.0f}}));
    EXPECT_EQ(guard->skeleton(), nullptr) << "a white guard holds no skeleton and never turns";
}

class NinjaRoutes : public GuardTest {
protected:
    // The segment start the ninja stands at, or (100, 100) while away.
    static engine::Vec2 At(SecurityNinjaRed* ninja) { return Local(ninja); }
};

TEST_F(NinjaRoutes, FourPointsAreTwoSegmentsWalkedInTurn) {
    // Segment 0 from (-2, 2) to (-1, 2); segment 1 from (1, 3) to (2, 3). Speed 2, hide 2 s.
    Play({Ninja("ninja", {{-2.0f, 2.0f}, {-1.0f, 2.0f}, {1.0f, 3.0f}, {2.0f, 3.0f}}, 2.0f, "2")});
    auto* ninja = Named<SecurityNinjaRed>("ninja");
    ASSERT_NE(ninja, nullptr);
    EXPECT_EQ(ninja->segmentCount(), 2);
    EXPECT_FLOAT_EQ(ninja->hiddenSeconds(), 2.0f);
    std::vector<engine::Vec2> starts;
    std::vector<int> segments;
    bool wasWalking = false;
    for (int frame = 0; frame < 60 * 14; ++frame) {
        if (ninja->walking() && !wasWalking) {
            starts.push_back(At(ninja));
            segments.push_back(ninja->segmentIndex());
        }
        wasWalking = ninja->walking();
        Step();
    }
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(segments[0], 0);
    EXPECT_EQ(segments[1], 1);
    EXPECT_EQ(segments[2], 0) << "after the last segment it starts over";
    EXPECT_FLOAT_EQ(starts[0].x, -2.0f);
    EXPECT_FLOAT_EQ(starts[1].x, 1.0f);
    EXPECT_FLOAT_EQ(starts[2].x, -2.0f);
}

TEST_F(NinjaRoutes, OneCycleStandsWalksHidesAndStaysAway) {
    // One segment of 2 units at speed 1; hide 2 s.
    Play({Ninja("ninja", {{-1.0f, 2.0f}, {1.0f, 2.0f}, {3.0f, 3.0f}}, 1.0f, "2")});
    auto* ninja = Named<SecurityNinjaRed>("ninja");
    EXPECT_EQ(ninja->segmentCount(), 1) << "a third point makes no segment";
    const auto& appear = Trace::Find("guard");
    ASSERT_FALSE(appear.empty());
    // The first appearance is the left-facing one, whatever the segment's direction.
    EXPECT_EQ(Animation(ninja->skeleton()), Const::EnemyLeftAppear);
    EXPECT_EQ(At(ninja).x, -1.0f);
    // It stands a second at the segment's start, deadly, then walks facing right.
    StepSeconds(0.9);
    EXPECT_FALSE(ninja->walking());
    EXPECT_EQ(At(ninja).x, -1.0f);
    EXPECT_TRUE(ninja->GetComponent<engine::BoxCollider>()->enabled());
    StepSeconds(0.2);
    EXPECT_TRUE(ninja->walking());
    EXPECT_EQ(Animation(ninja->skeleton()), Const::EnemyRightWalk);
    EXPECT_EQ(ninja->director(), EnemyDirector::Right);
    // Walking until within the arrival distance of the end, about 1.55 s later.
    ASSERT_TRUE(StepUntil([&] { return !ninja->walking(); }, 2.0));
    EXPECT_EQ(Animation(ninja->skeleton()), Const::EnemyRightHide);
    const float hideAt = At(ninja).x;
    EXPECT_GT(hideAt, 1.0f - std::sqrt(0.2f) - 0.02f);
    // Half a second hiding where it stopped, then away for the hiding time.
    StepSeconds(0.45);
    EXPECT_EQ(At(ninja).x, hideAt);
    StepSeconds(0.1);
    EXPECT_EQ(At(ninja).x, SecurityNinjaRed::kHiddenPlace.x);
    EXPECT_EQ(At(ninja).y, SecurityNinjaRed::kHiddenPlace.y);
    StepSeconds(1.9);
    EXPECT_EQ(At(ninja).x, SecurityNinjaRed::kHiddenPlace.x);
    StepSeconds(0.1);
    // Back at the one segment's start, still facing right from the walk before.
    EXPECT_EQ(At(ninja).x, -1.0f);
    EXPECT_EQ(Animation(ninja->skeleton()), Const::EnemyRightAppear);
}

TEST_F(NinjaRoutes, AVerticalSegmentTossesACoinForTheFacing) {
    int right = 0;
    constexpr int kTries = 200;
    Play({Guard("post", {3.0f, 3.0f})});
    for (int i = 0; i < kTries; ++i) {
        engine::GameObject* object = Pooling::Instance()->Pop(PoolingType::NinjaRed);
        object->transform().SetParent(&map()->transform(), true);
        auto* ninja = object->GetComponent<SecurityNinjaRed>();
        ninja->Init(Ninja("up", {{0.0f, 0.0f}, {0.0f, 2.0f}}));
        if (ninja->director() == EnemyDirector::Right) ++right;
        engine::GameObject::Destroy(object);
    }
    EXPECT_GT(right, kTries * 35 / 100);
    EXPECT_LT(right, kTries * 65 / 100);
}

TEST_F(NinjaRoutes, WalksOnlyInPlayingButComesAndGoesInEveryState) {
    Play({Ninja("ninja", {{-1.0f, 2.0f}, {1.0f, 2.0f}}, 1.0f, "0.5")});
    auto* ninja = Named<SecurityNinjaRed>("ninja");
    gm()->SetGameStatus(GameStatus::Stop);
    StepSeconds(1.2);
    EXPECT_TRUE(ninja->walking()) << "the stand ends in every state";
    EXPECT_EQ(At(ninja).x, -1.0f) << "but it walks only while Playing";
    gm()->SetGameStatus(GameStatus::Playing);
    StepSeconds(0.5);
    EXPECT_GT(At(ninja).x, -1.0f);
    // A pause holds everything.
    engine::Time::SetTimeScale(0.0f);
    const engine::Vec2 paused = At(ninja);
    const bool walking = ninja->walking();
    StepSeconds(5.0);
    EXPECT_EQ(At(ninja).x, paused.x);
    EXPECT_EQ(ninja->walking(), walking);
    engine::Time::SetTimeScale(1.0f);
}

}  // namespace
