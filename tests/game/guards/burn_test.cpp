// The burn skill on guards in the real level scene: the offer, the strike, the fire's timeline,
// the withdrawal from the others.
#include <gtest/gtest.h>

#include "game/guards/guards_fixture.hpp"

namespace {

class Burn : public GuardTest {
protected:
    void PlayThreeGuards() {
        Play({Guard("west", {-3.0f, 2.0f}, 1.0f, {{-3.0f, 4.0f}}),
              Guard("middle", {0.0f, 2.0f}, 1.0f, {{0.0f, 4.0f}}),
              Guard("east", {3.0f, 2.0f}, 1.0f, {{3.0f, 4.0f}})});
    }
    static engine::SkeletonAnimation* Fire(Security* guard) {
        return guard->burnObject()->GetComponent<engine::SkeletonAnimation>();
    }
};

TEST_F(Burn, BurnsTheGuardOnItsTimelineAndGivesTheOtherOffersBack) {
    PlayThreeGuards();
    Press(engine::Key::B);
    Step();
    ASSERT_EQ(Status(), GameStatus::StopBySkill);
    EXPECT_EQ(player().burnBooster.freeTime(), 2);
    // Every guard gets a burn object that flies out of the hero to hover up and left of it.
    for (const char* name : {"west", "middle", "east"})
        ASSERT_NE(Named(name)->burnObject(), nullptr);
    EXPECT_EQ(map()->holeCroating.size(), 4u);
    StepSeconds(0.6);
    Security* middle = Named("middle");
    const engine::Vec2 at = World(middle);
    EXPECT_NEAR(middle->burnObject()->transform().position().x, at.x - 0.6f, 1e-4f);
    EXPECT_NEAR(middle->burnObject()->transform().position().y, at.y + 0.8f, 1e-4f);
    // While aimed the guards stand still.
    StepSeconds(0.5);
    EXPECT_EQ(World(middle).y, at.y);

    engine::GameObject* westBurn = Named("west")->burnObject();
    Tap(at);
    const double tap = engine::Time::time() - kFrame;
    auto since = [&] { return engine::Time::time() - tap; };
    // At once: harmless, the sound, the others' burn objects back in the pool.
    EXPECT_EQ(middle->status(), EnemyStatus::Die);
    EXPECT_FALSE(middle->GetComponent<engine::BoxCollider>()->enabled());
    EXPECT_FALSE(westBurn->activeSelf());
    EXPECT_EQ(Pooling::Instance()->CountOf(PoolingType::Burn), 2u);
    EXPECT_EQ(Trace::Find("sound").back()["sound"], "burn");
    // 0.5 s later the burn object has reached the guard and flares.
    ASSERT_TRUE(StepUntil([&] { return Animation(Fire(middle)) == Const::BurnActive; }, 1.0));
    EXPECT_NEAR(since(), 0.5, 0.03);
    EXPECT_NEAR(middle->burnObject()->transform().position().x, at.x, 1e-4f);
    EXPECT_EQ(Status(), GameStatus::StopBySkill);
    // When the flare ends the guard vanishes, play resumes and the fire burns.
    ASSERT_TRUE(StepUntil([&] { return Status() == GameStatus::Playing; }, 2.0));
    EXPECT_FALSE(middle->gameObject().activeSelf());
    EXPECT_EQ(Animation(Fire(middle)), Const::BurnFire);
    EXPECT_EQ(ObjectsNamed("HoleCroating").size(), 0u);
    // Then the mark stays on the floor for good, looping.
    ASSERT_TRUE(StepUntil([&] { return Animation(Fire(middle)) == Const::BurnEye; }, 2.0));
    StepSeconds(5.0);
    EXPECT_EQ(Animation(Fire(middle)), Const::BurnEye);
    EXPECT_TRUE(middle->burnObject()->activeSelf());
    // The two others walk on.
    EXPECT_GT(World(Named("west")).y, at.y);
    const auto states = Trace::Find("guard");
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[states.size() - 2]["state"], "struck");
    EXPECT_EQ(states.back()["state"], "burnt");
}

TEST_F(Burn, ABurntGuardIsNeverOfferedAgainAndNoUseIsWasted) {
    PlayThreeGuards();
    for (const char* name : {"west", "middle", "east"})
        Named(name)->SetEnemyStatus(EnemyStatus::Die);
    // Every guard burnt, a free use left: nothing happens and nothing is charged.
    gm()->UsedSkillBurn();
    EXPECT_EQ(Status(), GameStatus::Playing);
    EXPECT_EQ(player().burnBooster.freeTime(), 3);
    EXPECT_TRUE(ObjectsNamed("HoleCroating").empty());
    // With no free use and no video, the warning still shows.
    SetStock(player().burnBooster, 0);
    gm()->UsedSkillBurn();
    EXPECT_EQ(WarningsShown(), 1);
    EXPECT_EQ(WarningText(), kNoVideoWarning);
    EXPECT_EQ(Status(), GameStatus::Playing);
}

TEST_F(Burn, ANinjaBurnsAsTheWalkingGuardsDo) {
    Play({Ninja("ninja", {{-1.0f, 2.0f}, {1.0f, 2.0f}}, 0.5f, "3")});
    auto* ninja = Named<SecurityNinjaRed>("ninja");
    gm()->UsedSkillBurn();
    ASSERT_NE(ninja->burnObject(), nullptr);
    Tap(World(ninja));
    EXPECT_EQ(ninja->status(), EnemyStatus::Die);
    ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Playing; }, 3.0));
    EXPECT_FALSE(ninja->gameObject().activeSelf());
    // Hidden for good: its segments never run again.
    const engine::Vec2 left = Local(ninja);
    StepSeconds(8.0);
    EXPECT_EQ(Local(ninja).x, left.x);
    EXPECT_FALSE(ninja->gameObject().activeSelf());
}

}  // namespace
