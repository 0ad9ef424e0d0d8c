// The object pool: last in, first out per kind, fresh copies when a kind has nothing kept, and
// delayed pushes on game time.
#include <set>

#include <gtest/gtest.h>

#include "engine/core/time.hpp"
#include "game/world/const.hpp"
#include "game/world/pooling.hpp"
#include "scenes/templates.hpp"
#include "support/engine_fixture.hpp"

namespace {

// Tests the shared pool with real templates. pool() asks for the instance on every call, so no
// test holds on to a pool from an earlier one.
class WorldPooling : public EngineTest {
protected:
    // The base SetUp runs first, then the templates are registered; Pop makes its new copies from
    // them.
    void SetUp() override {
        EngineTest::SetUp();
        RegisterTemplates();
    }
    static Pooling& pool() { return *Pooling::Instance(); }
};

// Nothing is pushed between the pops, so none of them can reuse an object.
TEST_F(WorldPooling, PopOfAKindNeverPushedMakesANewCopyEachTime) {
    std::set<engine::GameObject*> made;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* obj = pool().Pop(PoolingType::HoleCroating);
        ASSERT_NE(obj, nullptr);
        EXPECT_TRUE(obj->activeSelf());
        EXPECT_EQ(obj->templatePath(), *Const::ResourcePathPooling.Find(PoolingType::HoleCroating));
        // No object is destroyed during the test, so no address can come round again, and three
        // different pointers mean three objects.
        made.insert(obj);
    }
    EXPECT_EQ(made.size(), 3u) << "no copy handed out twice";
    EXPECT_EQ(pool().CountOf(PoolingType::HoleCroating), 0u) << "a pop leaves the pool empty";
}

// Pushes a, then b, and pops b, then a. The third pop finds nothing kept and makes a new object.
TEST_F(WorldPooling, LastPushedIsFirstPopped) {
    engine::GameObject* a = pool().Pop(PoolingType::fxVaCham);
    engine::GameObject* b = pool().Pop(PoolingType::fxVaCham);
    pool().Push(PoolingType::fxVaCham, a);
    pool().Push(PoolingType::fxVaCham, b);
    EXPECT_FALSE(a->activeSelf()) << "a push makes its object inactive at once";
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(pool().CountOf(PoolingType::fxVaCham), 2u);

    EXPECT_EQ(pool().Pop(PoolingType::fxVaCham), b);
    EXPECT_TRUE(b->activeSelf());
    // A pop wakes only the object it hands out.
    EXPECT_FALSE(a->activeSelf()) << "the one still kept stays inactive";
    EXPECT_EQ(pool().Pop(PoolingType::fxVaCham), a);
    EXPECT_TRUE(a->activeSelf());
    engine::GameObject* third = pool().Pop(PoolingType::fxVaCham);
    EXPECT_NE(third, a);
    EXPECT_NE(third, b);
    EXPECT_EQ(pool().CountOf(PoolingType::fxVaCham), 0u);
}

// A push only switches the object off. Whoever pops it finds the old parent and local position and
// must set its own if it needs others.
TEST_F(WorldPooling, APushKeepsTheObjectsParentAndPlace) {
    engine::GameObject* parent = engine::GameObject::Create("parent");
    engine::GameObject* obj = pool().Pop(PoolingType::HoleCroating);
    obj->transform().SetParent(&parent->transform(), false);
    obj->transform().SetLocalPosition({1.5f, -2.0f, 0.0f});
    pool().Push(PoolingType::HoleCroating, obj);
    engine::GameObject* again = pool().Pop(PoolingType::HoleCroating);
    ASSERT_EQ(again, obj);
    EXPECT_EQ(again->transform().parent(), &parent->transform());
    EXPECT_FLOAT_EQ(again->transform().localPosition().x, 1.5f);
    EXPECT_FLOAT_EQ(again->transform().localPosition().y, -2.0f);
}

// With one HoleCroating kept, a pop of another kind must still make a new copy and leave the kept
// one alone, inactive and counted.
TEST_F(WorldPooling, KindsNeverMix) {
    engine::GameObject* marker = pool().Pop(PoolingType::HoleCroating);
    pool().Push(PoolingType::HoleCroating, marker);
    engine::GameObject* burst = pool().Pop(PoolingType::fxVaCham);
    EXPECT_NE(burst, marker);
    EXPECT_EQ(burst->templatePath(), *Const::ResourcePathPooling.Find(PoolingType::fxVaCham));
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_EQ(pool().CountOf(PoolingType::HoleCroating), 1u);
    EXPECT_EQ(pool().Pop(PoolingType::HoleCroating), marker);
}

TEST_F(WorldPooling, ADelayedPushWaitsItsGameTime) {
    engine::GameObject* obj = pool().Pop(PoolingType::HoleCroating);
    pool().Push(0.3f, PoolingType::HoleCroating, obj);
    // 0.25 s is short of the 0.3 s delay, and the 0.1 s step below brings the total to 0.35 s.
    // Until then the object isn't counted as kept, so a pop can't hand it out while it is still in
    // use.
    StepSeconds(0.25);
    EXPECT_TRUE(obj->activeSelf()) << "active until the delay has passed";
    EXPECT_EQ(pool().CountOf(PoolingType::HoleCroating), 0u);
    StepSeconds(0.1);
    EXPECT_FALSE(obj->activeSelf());
    EXPECT_EQ(pool().CountOf(PoolingType::HoleCroating), 1u);
}

// The delay runs on game time. 0.1 s pass before the pause, the 5 s at time scale 0 add nothing,
// and 0.25 s after it make 0.35 s, just over the 0.3 s asked for.
TEST_F(WorldPooling, ADelayedPushStandsStillWhilePaused) {
    engine::GameObject* obj = pool().Pop(PoolingType::fxVaCham);
    ASSERT_NE(obj, nullptr);
    pool().Push(PoolingType::fxVaCham, obj, 0.3f);  // the form with the delay last
    StepSeconds(0.1);
    engine::Time::SetTimeScale(0.0f);
    StepSeconds(5.0);
    EXPECT_TRUE(obj->activeSelf()) << "the pause popup holds the delay";
    EXPECT_EQ(pool().CountOf(PoolingType::fxVaCham), 0u);
    // Without this the delay would never run out and the object would stay active.
    engine::Time::SetTimeScale(1.0f);
    StepSeconds(0.25);
    EXPECT_FALSE(obj->activeSelf());
    EXPECT_EQ(pool().Pop(PoolingType::fxVaCham), obj);
}

// The push is given the delay, the kind and the object, but no caller. Destroying another object
// in the meantime must therefore not stop it, and after 0.4 s the 0.3 s delay is over.
TEST_F(WorldPooling, ADelayedPushCompletesWhenItsCallerIsGone) {
    engine::GameObject* caller = engine::GameObject::Create("fan");
    engine::GameObject* obj = pool().Pop(PoolingType::HoleCroating);
    pool().Push(0.3f, PoolingType::HoleCroating, obj);
    engine::GameObject::Destroy(caller);
    StepSeconds(0.4);
    EXPECT_FALSE(obj->activeSelf());
    EXPECT_EQ(pool().CountOf(PoolingType::HoleCroating), 1u);
}

TEST_F(WorldPooling, DestroyWithDelayDestroysAfterGameTime) {
    engine::GameObject* obj = pool().Pop(PoolingType::HoleCroating);
    // A raw pointer can't tell whether its object still exists, while the handle turns false once
    // the object is destroyed. It is checked at 0.4 s and at 0.6 s, on either side of the 0.5 s
    // delay.
    engine::Handle<engine::GameObject> handle(obj);
    pool().DestroyWithDelay(0.5f, obj);
    StepSeconds(0.4);
    EXPECT_TRUE(handle);
    StepSeconds(0.2);
    EXPECT_FALSE(handle);
}

}  // namespace
