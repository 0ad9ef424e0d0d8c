#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "support/engine_fixture.hpp"

using engine::BoxCollider;
using engine::CircleCollider;
using engine::Collider;
using engine::Component;
using engine::GameObject;
using engine::Handle;
using engine::Physics;
using engine::PolygonCollider;
using engine::Vec2;
using engine::Vec3;

namespace {

// Counts the enters its object gets and names who touched it; runs `onEnter` if set.
class EnterLog : public Component {
public:
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        touchedBy.push_back(other.gameObject().name());
        if (onEnter) onEnter(other);
    }
    int enters = 0;
    std::vector<std::string> touchedBy;
    std::function<void(Collider&)> onEnter;
};

class TriggerContactsTest : public EngineTest {
protected:
    static GameObject* Circle(const std::string& name, Vec2 at, float radius = 1.0f) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition(at);
        o->AddComponent<CircleCollider>(radius);
        o->AddComponent<EnterLog>();
        return o;
    }
    static EnterLog& LogOf(GameObject* o) { return *o->GetComponent<EnterLog>(); }
    static int Enters(GameObject* o) { return LogOf(o).enters; }

    // A collider made by `make` that `edit` brings into touch with a probe beside it.
    struct EditCase {
        const char* name;
        std::function<void(GameObject*)> make;
        std::function<void(GameObject*)> edit;
    };
    // Each case's probe and shape, apart, a row each.
    static void PlaceEditCases(const std::vector<EditCase>& cases, std::vector<GameObject*>& probes,
                               std::vector<GameObject*>& shapes) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const float y = 10.0f * static_cast<float>(i);
            probes.push_back(Circle(std::string("probe ") + cases[i].name, {0, y}, 0.5f));
            GameObject* shape = GameObject::Create(cases[i].name);
            shape->transform().SetPosition(Vec3{2, y, 0});
            cases[i].make(shape);
            shapes.push_back(shape);
        }
    }
};

TEST_F(TriggerContactsTest, OneEnterPerTouchForBothObjectsWhileTheyStayInOverlap) {
    GameObject* hero = Circle("hero", {0, 0});
    GameObject* coin = Circle("coin", {5, 0});
    coin->SetTag("Coin");
    // A second component on the coin gets it too; a disabled one does not.
    auto* second = coin->AddComponent<EnterLog>();
    auto* off = coin->AddComponent<EnterLog>();
    off->SetEnabled(false);

    Step(3);
    EXPECT_EQ(Enters(hero), 0) << "apart: no contact";

    coin->transform().SetPosition(Vec3{1.5f, 0, 0});
    Step();
    EXPECT_EQ(Enters(hero), 1) << "the enter comes in the first frame after the move";
    EXPECT_EQ(Enters(coin), 1);
    EXPECT_EQ(second->enters, 1);
    EXPECT_EQ(off->enters, 0);
    ASSERT_EQ(LogOf(hero).touchedBy, std::vector<std::string>{"coin"});
    EXPECT_EQ(LogOf(coin).touchedBy, std::vector<std::string>{"hero"});

    // Staying in overlap, and moving within it, is the same touch.
    for (int i = 0; i < 120; ++i) {
        coin->transform().Translate(Vec3{i % 2 ? 0.01f : -0.01f, 0, 0});
        Step();
    }
    EXPECT_EQ(Enters(hero), 1);
    EXPECT_EQ(Enters(coin), 1);
    EXPECT_TRUE(hero->GetComponent<Collider>()->IsTouching(*coin->GetComponent<Collider>()));
}

TEST_F(TriggerContactsTest, MovingApartAndBackIsANewEnter) {
    GameObject* a = Circle("a", {0, 0});
    GameObject* b = Circle("b", {1, 0});
    Step(5);
    ASSERT_EQ(Enters(a), 1);

    b->transform().SetPosition(Vec3{3, 0, 0});
    Step(5);
    EXPECT_EQ(Physics::touchingPairCount(), 0u);
    b->transform().SetPosition(Vec3{1, 0, 0});
    Step(5);
    EXPECT_EQ(Enters(a), 2);
    EXPECT_EQ(Enters(b), 2);
}

TEST_F(TriggerContactsTest, CollidersOfTheSameObjectNeverTouchEachOther) {
    GameObject* a = Circle("a", {0, 0});
    a->AddComponent<BoxCollider>(Vec2{1, 1});
    Step(3);
    EXPECT_EQ(Enters(a), 0);
    EXPECT_EQ(Physics::touchingPairCount(), 0u);
}

enum class Off { DisableCollider, DeactivateObject, DeactivateParent, ToggleWithinOneFrame };

struct OffCase {
    const char* name;
    Off how;
    friend void PrintTo(const OffCase& c, std::ostream* os) { *os << c.name; }
};

class TriggerContactsOffTest : public TriggerContactsTest,
                               public ::testing::WithParamInterface<OffCase> {};

TEST_P(TriggerContactsOffTest, EndsTheContactAndTurningBackOnOverAnOverlapIsANewEnter) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* guard = Circle("guard", {0, 0});
    guard->transform().SetParent(&parent->transform());
    GameObject* hero = Circle("hero", {1, 0});
    auto* collider = guard->GetComponent<Collider>();
    auto turn = [&](bool on) {
        switch (GetParam().how) {
            case Off::DisableCollider:
            case Off::ToggleWithinOneFrame:
                collider->SetEnabled(on);
                break;
            case Off::DeactivateObject:
                guard->SetActive(on);
                break;
            case Off::DeactivateParent:
                parent->SetActive(on);
                break;
        }
    };
    Step(3);
    ASSERT_EQ(Enters(hero), 1);

    turn(false);
    EXPECT_FALSE(hero->GetComponent<Collider>()->IsTouching(*collider)) << "ended at once";
    if (GetParam().how != Off::ToggleWithinOneFrame) {
        Step(5);
        EXPECT_EQ(Enters(hero), 1) << "nothing to touch while off";
        EXPECT_EQ(Physics::touchingPairCount(), 0u);
    }
    turn(true);
    Step(5);
    EXPECT_EQ(Enters(hero), 2);
    EXPECT_EQ(Enters(guard), 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, TriggerContactsOffTest,
                         ::testing::Values(OffCase{"DisableCollider", Off::DisableCollider},
                                           OffCase{"DeactivateObject", Off::DeactivateObject},
                                           OffCase{"DeactivateParent", Off::DeactivateParent},
                                           OffCase{"ToggleWithinOneFrame",
                                                   Off::ToggleWithinOneFrame}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerContactsTest, ACollidersBornOverAnotherTouchesItInTheNextFrame) {
    GameObject* a = Circle("a", {0, 0});
    Step(2);
    GameObject* b = Circle("b", {0.5f, 0});
    Step();
    EXPECT_EQ(Enters(a), 1);
    EXPECT_EQ(Enters(b), 1);
}

TEST_F(TriggerContactsTest, DestroyingObjectsInsideACallbackIsSafe) {
    // The hero touches two coins at once; the first enter destroys the hero and what it touched.
    GameObject* hero = Circle("hero", {0, 0});
    GameObject* coin1 = Circle("coin1", {1.2f, 0}, 0.5f);
    GameObject* coin2 = Circle("coin2", {-1.2f, 0}, 0.5f);
    Handle<GameObject> heroHandle(hero);
    int calls = 0;
    auto destroyBoth = [&](Collider& other) {
        ++calls;
        GameObject::Destroy(&other.gameObject());
        GameObject::Destroy(heroHandle.Get());
    };
    for (GameObject* o : {hero, coin1, coin2}) LogOf(o).onEnter = destroyBoth;

    Step();
    EXPECT_EQ(calls, 1) << "every other enter involves a doomed object and is dropped";
    EXPECT_FALSE(heroHandle);
    EXPECT_EQ(Physics::touchingPairCount(), 0u);
    EXPECT_EQ(Physics::enabledColliderCount(), 1u) << "only one coin is left";
    Step(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(TriggerContactsTest, DestroyingAParentInsideACallbackDropsTheRestOfTheTouch) {
    GameObject* guardRoot = GameObject::Create("guardRoot");
    GameObject* guard = Circle("guard", {0, 0});
    guard->transform().SetParent(&guardRoot->transform());
    GameObject* hero = Circle("hero", {1, 0});
    // Whichever side hears first destroys the guard's parent, and with it the guard.
    Handle<GameObject> guardHandle(guard);
    int calls = 0;
    auto destroyRoot = [&](Collider&) {
        ++calls;
        GameObject::Destroy(guardRoot);
    };
    LogOf(hero).onEnter = destroyRoot;
    LogOf(guard).onEnter = destroyRoot;
    Step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(guardHandle);
    EXPECT_EQ(Physics::enabledColliderCount(), 1u);
}

TEST_F(TriggerContactsTest, DisablingAColliderInsideACallbackStopsTheRestOfThatTouch) {
    std::vector<std::string> heard;
    GameObject* hero = Circle("hero", {0, 0});
    GameObject* guard = Circle("guard", {1, 0});
    auto* later = hero->AddComponent<EnterLog>();
    LogOf(guard).onEnter = [&](Collider&) { heard.push_back("guard"); };
    later->onEnter = [&](Collider&) { heard.push_back("hero later"); };
    // The hero's first component switches the hero's collider off, as a fatal touch does.
    LogOf(hero).onEnter = [&](Collider&) {
        heard.push_back("hero first");
        hero->GetComponent<Collider>()->SetEnabled(false);
    };
    Step(3);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "hero first") << "nothing is heard after the contact ended";
    EXPECT_EQ(later->enters, 0);

    heard.clear();
    LogOf(hero).onEnter = [&](Collider&) { heard.push_back("hero first"); };
    hero->GetComponent<Collider>()->SetEnabled(true);
    Step();
    EXPECT_EQ(heard.size(), 3u) << "a new touch for all three";
}

TEST_F(TriggerContactsTest, ACallbackMayCreateCollidersAndComponents) {
    GameObject* hero = Circle("hero", {0, 0});
    Circle("coin", {1, 0});
    GameObject* made = nullptr;
    LogOf(hero).onEnter = [&](Collider&) {
        if (made) return;
        made = Circle("effect", {-1.2f, 0});
        hero->AddComponent<EnterLog>();
    };
    Step();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Enters(made), 0);
    Step();
    EXPECT_EQ(Enters(made), 1) << "the new collider's touch comes in the next frame";
    EXPECT_EQ(Enters(hero), 2);
}

TEST_F(TriggerContactsTest, AChildColliderFollowsItsParentsWorldTransform) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform().SetPosition(Vec3{10, 0, 0});
    parent->transform().SetLocalRotation(90.0f);
    parent->transform().SetLocalScale(Vec3{2, 2, 1});
    GameObject* child = GameObject::Create("child");
    child->transform().SetParent(&parent->transform(), false);
    child->transform().SetLocalPosition(Vec3{1, 0, 0});  // world (10, 2)
    // 1 x 0.5 in its own frame; 2 x 1 in the world, turned upright by the parent.
    child->AddComponent<BoxCollider>(Vec2{1.0f, 0.5f});
    child->AddComponent<EnterLog>();

    GameObject* inside = Circle("inside", {10.0f, 2.9f}, 0.05f);
    GameObject* outside = Circle("outside", {10.8f, 2.0f}, 0.05f);
    Step();
    EXPECT_EQ(Enters(inside), 1) << "upright box, twice as long, around (10, 2)";
    EXPECT_EQ(Enters(outside), 0) << "the box is turned, so it is only 1 wide";

    parent->transform().SetPosition(Vec3{20, 0, 0});
    outside->transform().SetPosition(Vec3{20.0f, 2.0f, 0});
    Step();
    EXPECT_EQ(Enters(outside), 1) << "moving the parent moves the collider";
}

struct ScaleCase {
    const char* name;
    Vec3 scale;
    Vec2 probe;
    bool touches;
    friend void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }
};

class TriggerContactsScaleTest : public TriggerContactsTest,
                                 public ::testing::WithParamInterface<ScaleCase> {};

// A 2 x 1 box whose centre sits 1 to the right of its object.
TEST_P(TriggerContactsScaleTest, ScaleSignAndZeroLeaveTheColliderAlone) {
    const ScaleCase& c = GetParam();
    GameObject* box = GameObject::Create("box");
    box->transform().SetLocalScale(c.scale);
    box->AddComponent<BoxCollider>(Vec2{2, 1}, Vec2{1, 0});
    GameObject* probe = Circle("probe", c.probe, 0.05f);
    Step();
    EXPECT_EQ(Enters(probe), c.touches ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, TriggerContactsScaleTest,
    ::testing::Values(ScaleCase{"PlainFarEnd", {1, 1, 1}, {1.9f, 0}, true},
                      ScaleCase{"PlainOtherSide", {1, 1, 1}, {-0.5f, 0}, false},
                      ScaleCase{"MirroredKeepsSizeAndSide", {-1, 1, 1}, {1.9f, 0}, true},
                      ScaleCase{"MirroredDoesNotFlip", {-1, 1, 1}, {-0.5f, 0}, false},
                      ScaleCase{"MirroredKeepsHeight", {-1, 1, 1}, {1.0f, 0.6f}, false},
                      ScaleCase{"MirroredDoubleIsTwiceAsBig", {-2, 1, 1}, {3.9f, 0}, true},
                      ScaleCase{"FlatAxisCountsAsOne", {1, 0, 1}, {1.0f, 0.45f}, true},
                      ScaleCase{"FlatAxisNotBigger", {1, 0, 1}, {1.0f, 0.6f}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerContactsTest, ResizingInOverlapKeepsTheTouch) {
    GameObject* hero = Circle("hero", {0, 0});
    GameObject* coin = Circle("coin", {1.5f, 0});
    for (int i = 0; i < 30; ++i) {
        float s = 1.0f + 0.02f * static_cast<float>(i % 10);
        hero->transform().SetLocalScale(Vec3{s, s, 1});
        Step();
    }
    EXPECT_EQ(Enters(coin), 1);
    coin->GetComponent<CircleCollider>()->radius = 0.1f;
    hero->transform().SetLocalScale(Vec3{1, 1, 1});
    Step();
    EXPECT_EQ(Physics::touchingPairCount(), 0u) << "shrunk apart";
    coin->GetComponent<CircleCollider>()->radius = 1.0f;
    Step();
    EXPECT_EQ(Enters(coin), 2);
}

// The phase passes over colliders that stood still by a look at their shape's fields: an edit
// of any field of a still collider must still bring a still neighbour into touch.
TEST_F(TriggerContactsTest, EditingAStillCollidersShapeShowsInTheNextPhase) {
    const std::vector<Vec2> square{{-0.2f, -0.2f}, {0.2f, -0.2f}, {0.2f, 0.2f}, {-0.2f, 0.2f}};
    const std::vector<EditCase> cases{
        {"circle radius", [](GameObject* o) { o->AddComponent<CircleCollider>(0.2f); },
         [](GameObject* o) { o->GetComponent<CircleCollider>()->radius = 1.6f; }},
        {"box size", [](GameObject* o) { o->AddComponent<BoxCollider>(Vec2{0.4f, 0.4f}); },
         [](GameObject* o) { o->GetComponent<BoxCollider>()->size = {3.4f, 0.4f}; }},
        {"polygon corner edited in place",
         [&](GameObject* o) { o->AddComponent<PolygonCollider>(square); },
         [](GameObject* o) { o->GetComponent<PolygonCollider>()->points[0] = {-1.8f, -0.2f}; }},
        {"offset", [](GameObject* o) { o->AddComponent<CircleCollider>(0.2f); },
         [](GameObject* o) { o->GetComponent<CircleCollider>()->offset = {-1.9f, 0.0f}; }},
    };
    std::vector<GameObject*> probes;
    std::vector<GameObject*> shapes;
    PlaceEditCases(cases, probes, shapes);
    Step(3);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(Enters(probes[i]), 0) << cases[i].name << ": apart before the edit";
        cases[i].edit(shapes[i]);
    }
    Step();
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(Enters(probes[i]), 1) << cases[i].name << ": the edit did not show";
    }
}

TEST_F(TriggerContactsTest, AConcavePolygonTouchesOnlyWhereItHasArea) {
    // An L: the notch at the top right is outside. Its pieces all overlap the big probe below,
    // which must still be one touch.
    GameObject* fan = GameObject::Create("fan");
    // Set after the collider is awake, as content code does.
    fan->AddComponent<PolygonCollider>()->points = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}};
    fan->AddComponent<EnterLog>();
    GameObject* notch = Circle("notch", {2.5f, 2.5f}, 0.5f);
    GameObject* arm = Circle("arm", {0.5f, 3.5f}, 0.2f);
    GameObject* under = Circle("under", {2.0f, -1.5f}, 3.0f);
    Step(3);
    EXPECT_EQ(Enters(notch), 0);
    EXPECT_EQ(Enters(arm), 1);
    EXPECT_EQ(Enters(under), 1);
    EXPECT_EQ(Enters(fan), 2);
}

TEST_F(TriggerContactsTest, ARotatingPolygonSweepsOverAStillProbe) {
    GameObject* fan = GameObject::Create("fan");
    fan->AddComponent<PolygonCollider>(
        std::vector<Vec2>{{0, -0.2f}, {3, -0.2f}, {3, 0.2f}, {0, 0.2f}});
    GameObject* probe = Circle("probe", {0, 2}, 0.1f);
    Step();
    EXPECT_EQ(Enters(probe), 0);
    for (int i = 0; i < 36; ++i) {
        fan->transform().SetLocalRotation(static_cast<float>(i) * 10.0f);
        Step();
    }
    EXPECT_EQ(Enters(probe), 1) << "one blade pass over the probe";
}

// A blade that has been turning is moved onto a probe, asked where it is and turned again, all
// in one frame: it is seen where it went, not only turned where it was.
TEST_F(TriggerContactsTest, ABladeMovedAskedAndTurnedInOneFrameIsSeenWhereItWent) {
    GameObject* probe = Circle("probe", {5, 0}, 0.5f);
    GameObject* blade = GameObject::Create("blade");
    blade->AddComponent<BoxCollider>(Vec2{1.0f, 0.2f});
    for (int frame = 0; frame < 3; ++frame) {
        blade->transform().SetLocalRotation(10.0f * static_cast<float>(frame));
        Step();
    }
    EXPECT_EQ(Enters(probe), 0);
    blade->transform().SetPosition(Vec3{5, 0, 0});
    (void)blade->transform().position();
    blade->transform().SetLocalRotation(45);
    Step();
    EXPECT_EQ(Enters(probe), 1);
}

TEST_F(TriggerContactsTest, ADegeneratePolygonTouchesNothing) {
    GameObject* line = GameObject::Create("line");
    line->AddComponent<PolygonCollider>(std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}});
    GameObject* probe = Circle("probe", {1, 0});
    Step(2);
    EXPECT_EQ(Enters(probe), 0);
}

TEST_F(TriggerContactsTest, NoContactsBeginWhileTimeStandsStill) {
    GameObject* a = Circle("a", {0, 0});
    engine::Time::SetTimeScale(0.0f);
    GameObject* b = Circle("b", {1, 0});
    Step(5);
    EXPECT_EQ(Enters(a), 0);
    engine::Time::SetTimeScale(1.0f);
    Step();
    EXPECT_EQ(Enters(a), 1);
    EXPECT_EQ(Enters(b), 1);
}

TEST_F(TriggerContactsTest, ABarSweepingAFieldKeepsEveryTouchInItsBooks) {
    // 1,600 small probes, never touching each other, and a tall bar sliding over them: a few
    // hundred touches begin and end every frame, many more than any level holds.
    constexpr int kSide = 40;
    constexpr float kSpacing = 0.5f;
    constexpr float kReach = 2.0f + 0.01f + 0.1f;  // half the bar, its skin, a probe's radius
    std::vector<GameObject*> probes;
    for (int i = 0; i < kSide * kSide; ++i) {
        probes.push_back(Circle(
            "probe",
            {kSpacing * static_cast<float>(i % kSide), kSpacing * static_cast<float>(i / kSide)},
            0.1f));
    }
    GameObject* bar = GameObject::Create("bar");
    auto* barCollider = bar->AddComponent<BoxCollider>(Vec2{4.0f, 30.0f});
    bar->AddComponent<EnterLog>();
    // Probe 5 (at x 2.5) is switched off while the bar is over it, and back on while the bar
    // still is: that touch ends, and comes back as a new one.
    std::vector<int> expectedEnters(probes.size(), 1);
    expectedEnters[5] = 2;
    Collider& fifth = *probes[5]->GetComponent<Collider>();
    for (int frame = 0; frame < 260; ++frame) {
        // Centres at odd twentieths, so no probe sits on the edge of the reach.
        float x = -3.0f + 0.1f * static_cast<float>(frame) + 0.05f;
        bar->transform().SetPosition(Vec3{x, 10.0f, 0});
        if (frame == 50) fifth.SetEnabled(false);
        if (frame == 60) fifth.SetEnabled(true);
        Step();
        size_t inReach = 0;
        for (size_t i = 0; i < probes.size(); ++i) {
            Collider& probe = *probes[i]->GetComponent<Collider>();
            float px = probes[i]->transform().position().x;
            bool near = std::fabs(px - x) < kReach && probe.isActiveAndEnabled();
            inReach += near ? 1 : 0;
            ASSERT_EQ(probe.IsTouching(*barCollider), near) << "probe " << i << " frame " << frame;
            ASSERT_EQ(barCollider->IsTouching(probe), near) << "probe " << i << " frame " << frame;
        }
        ASSERT_EQ(Physics::touchingPairCount(), inReach) << "frame " << frame;
    }
    for (size_t i = 0; i < probes.size(); ++i) {
        EXPECT_EQ(Enters(probes[i]), expectedEnters[i]) << "probe " << i;
    }
    EXPECT_EQ(LogOf(bar).enters, static_cast<int>(probes.size()) + expectedEnters[5] - 1);
}

}  // namespace

namespace {

// The phase visits only colliders whose transform was told of a move, that were switched on, or
// that may have had their shape edited. Each kind of edit, alone in its frame, must show.
TEST_F(TriggerContactsTest, EachKindOfShapeEditAloneInAFrameShows) {
    const std::vector<Vec2> square{{-0.2f, -0.2f}, {0.2f, -0.2f}, {0.2f, 0.2f}, {-0.2f, 0.2f}};
    const std::vector<EditCase> cases{
        {"radius", [](GameObject* o) { o->AddComponent<CircleCollider>(0.2f); },
         [](GameObject* o) { o->GetComponent<CircleCollider>()->radius = 1.6f; }},
        {"size", [](GameObject* o) { o->AddComponent<BoxCollider>(Vec2{0.4f, 0.4f}); },
         [](GameObject* o) { o->GetComponent<BoxCollider>()->size = {3.4f, 0.4f}; }},
        {"points replaced", [&](GameObject* o) { o->AddComponent<PolygonCollider>(square); },
         [](GameObject* o) {
             o->GetComponent<PolygonCollider>()->points = {{-1.8f, -0.2f}, {0, -0.2f}, {0, 0.2f}};
         }},
        {"point set in place", [&](GameObject* o) { o->AddComponent<PolygonCollider>(square); },
         [](GameObject* o) { o->GetComponent<PolygonCollider>()->points[0] = {-1.8f, -0.2f}; }},
        {"point added", [&](GameObject* o) { o->AddComponent<PolygonCollider>(square); },
         [](GameObject* o) { o->GetComponent<PolygonCollider>()->points.push_back({-1.8f, 0}); }},
        {"offset", [](GameObject* o) { o->AddComponent<BoxCollider>(Vec2{0.4f, 0.4f}); },
         [](GameObject* o) { o->GetComponent<BoxCollider>()->offset = {-1.9f, 0.0f}; }},
    };
    std::vector<GameObject*> probes;
    std::vector<GameObject*> shapes;
    PlaceEditCases(cases, probes, shapes);
    Step(3);
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(Enters(probes[i]), 0) << cases[i].name << ": apart before the edit";
        cases[i].edit(shapes[i]);
        Step();
        EXPECT_EQ(Enters(probes[i]), 1) << cases[i].name << ": the edit did not show";
    }
}

// Colliders hear of moves through their transforms: two colliders on one object, one of them
// switched off and on again, and a collider two levels below the object that moves, where the
// level between is never moved or read.
TEST_F(TriggerContactsTest, EveryColliderOnAMovedTransformOrBelowItFollows) {
    GameObject* root = GameObject::Create("root");
    GameObject* middle = GameObject::Create("middle");
    middle->transform().SetParent(&root->transform(), false);
    middle->transform().SetLocalPosition(Vec3{0, 5, 0});
    GameObject* leaf = Circle("leaf", {0, 0}, 0.2f);
    leaf->transform().SetParent(&middle->transform(), false);
    GameObject* twin = Circle("twin", {0, -5}, 0.2f);
    auto* second = twin->AddComponent<BoxCollider>(Vec2{0.4f, 0.4f}, Vec2{0, 2});
    auto* first = twin->GetComponent<CircleCollider>();
    // Probes 10 to the right of each shape: the leaf, the twin's circle, the twin's box.
    GameObject* byLeaf = Circle("by leaf", {10, 5}, 0.1f);
    GameObject* byCircle = Circle("by circle", {10, -5}, 0.1f);
    GameObject* byBox = Circle("by box", {10, -3}, 0.1f);
    Step(2);
    first->SetEnabled(false);
    Step();
    first->SetEnabled(true);
    Step();
    second->SetEnabled(false);
    Step();
    second->SetEnabled(true);
    Step();
    ASSERT_EQ(Enters(byLeaf) + Enters(byCircle) + Enters(byBox), 0);

    for (int i = 1; i <= 10; ++i) {
        root->transform().SetPosition(Vec3{static_cast<float>(i), 0, 0});
        twin->transform().SetPosition(Vec3{static_cast<float>(i), -5, 0});
        Step();
    }
    EXPECT_EQ(Enters(byLeaf), 1) << "the leaf under the moved root";
    EXPECT_EQ(Enters(byCircle), 1) << "the twin's circle";
    EXPECT_EQ(Enters(byBox), 1) << "the twin's box";

    second->SetEnabled(false);
    twin->transform().SetPosition(Vec3{0, -5, 0});
    Step();
    twin->transform().SetPosition(Vec3{10, -5, 0});
    Step();
    EXPECT_EQ(Enters(byCircle), 2) << "the circle still follows with its twin switched off";
}

}  // namespace

namespace {

// Touches that begin in the same frame are heard in the order the colliders were switched on,
// whatever their places: the order of a replay's events must not hang on how the physics world
// happens to sort the colliders by place.
TEST_F(TriggerContactsTest, TouchesBegunTogetherAreHeardInTheOrderTheCollidersCameIn) {
    const std::vector<std::vector<Vec2>> placings{
        {{1.2f, 0}, {0, 1.2f}, {-1.2f, 0}, {0, -1.2f}},
        {{0, -1.2f}, {-1.2f, 0}, {0, 1.2f}, {1.2f, 0}},
        {{-1.2f, 0}, {1.2f, 0}, {0, -1.2f}, {0, 1.2f}},
    };
    for (size_t k = 0; k < placings.size(); ++k) {
        const float x = 100.0f * static_cast<float>(k);
        std::vector<std::string> names;
        for (size_t i = 0; i < placings[k].size(); ++i) {
            names.push_back("coin " + std::to_string(i));
            Circle(names.back(), {x + placings[k][i].x, placings[k][i].y}, 0.5f);
        }
        GameObject* hero = Circle("hero", {x, 20.0f}, 0.8f);
        Step(2);
        hero->transform().SetPosition(Vec3{x, 0, 0});
        Step();
        EXPECT_EQ(LogOf(hero).touchedBy, names) << "placing " << k;
    }
}

}  // namespace

namespace {

// Switching a collider off hands its place in the list of enabled colliders to the last one; a
// move the last one made in the same frame must still be seen, also when the two places lie far
// apart in that list.
TEST_F(TriggerContactsTest, AMoveIsSeenWhenSwitchingAnotherOffReordersTheColliders) {
    for (int crowdSize : {2, 70}) {
        const float x = 1000.0f * static_cast<float>(crowdSize);
        GameObject* probe = Circle("probe", {x, 0}, 0.5f);
        std::vector<GameObject*> crowd;
        for (int i = 0; i < crowdSize; ++i) {
            crowd.push_back(Circle("crowd", {x + 3.0f * static_cast<float>(i), 50.0f}, 0.5f));
        }
        GameObject* mover = Circle("mover", {x, 20.0f}, 0.5f);
        Step();
        mover->transform().SetPosition(Vec3{x, 0.5f, 0});
        crowd[0]->GetComponent<Collider>()->SetEnabled(false);
        Step();
        EXPECT_EQ(Enters(mover), 1) << crowdSize << " in the crowd";
        EXPECT_EQ(Enters(probe), 1) << crowdSize << " in the crowd";
    }
}

}  // namespace

namespace {

// Runners cross each other and still probes in lanes of their own: more runners than the
// physics world keeps outside its tree, so runners meet runners and probes both ways round (from
// the list to the tree, from the tree to the list, within either).
TEST_F(TriggerContactsTest, ManyMoversCrossingEachOtherAndStillProbesTouchAsTheyPass) {
    constexpr int kLanes = 15;
    constexpr float kProbeXs[] = {-2.0f, 0.5f, 3.0f};
    auto laneY = [](int lane) { return 2.0f * static_cast<float>(lane); };
    std::vector<GameObject*> probes;
    for (int lane = 0; lane < kLanes; ++lane) {
        for (float x : kProbeXs) probes.push_back(Circle("probe", {x, laneY(lane)}, 0.1f));
    }
    // Runner i goes right in lane i, runner kLanes + i left in the same lane; off the edges of
    // touching by a hundredth at least in every frame.
    std::vector<GameObject*> runners;
    for (int i = 0; i < 2 * kLanes; ++i) runners.push_back(Circle("runner", {0, 100.0f}, 0.2f));
    auto runnerX = [](int i, int frame) {
        const float f = static_cast<float>(frame);
        return i < kLanes ? -5.0f + 0.1f * f + 0.013f : 5.0f - 0.1f * f - 0.029f;
    };
    for (int frame = 0; frame <= 100; ++frame) {
        for (int i = 0; i < 2 * kLanes; ++i) {
            runners[static_cast<size_t>(i)]->transform().SetPosition(
                Vec3{runnerX(i, frame), laneY(i % kLanes), 0});
        }
        Step();
        size_t touching = 0;
        for (int i = 0; i < 2 * kLanes; ++i) {
            const Collider& runner = *runners[static_cast<size_t>(i)]->GetComponent<Collider>();
            const int lane = i % kLanes;
            for (int k = 0; k < 3; ++k) {
                const Collider& probe =
                    *probes[static_cast<size_t>(lane * 3 + k)]->GetComponent<Collider>();
                const bool near = std::fabs(runnerX(i, frame) - kProbeXs[k]) < 0.3f;
                touching += near ? 1 : 0;
                ASSERT_EQ(runner.IsTouching(probe), near)
                    << "runner " << i << " probe " << k << " frame " << frame;
            }
            if (i < kLanes) {
                const Collider& other =
                    *runners[static_cast<size_t>(i + kLanes)]->GetComponent<Collider>();
                const bool near = std::fabs(runnerX(i, frame) - runnerX(i + kLanes, frame)) < 0.4f;
                touching += near ? 1 : 0;
                ASSERT_EQ(runner.IsTouching(other), near) << "runners of lane " << i << " frame "
                                                          << frame;
            }
        }
        ASSERT_EQ(Physics::touchingPairCount(), touching) << "frame " << frame;
    }
    for (GameObject* runner : runners) EXPECT_EQ(Enters(runner), 4) << "three probes, one runner";
    for (GameObject* probe : probes) EXPECT_EQ(Enters(probe), 2) << "two runners";
}

}  // namespace

namespace {

// Runners over rows of probes, each passing a walker that creeps the other way (slowly enough
// never to need a search for neighbours of its own), the runners switched off and on in turn
// while they run: one switched off touches nothing, and on again it touches what it lies over,
// probe or walker, as any other.
TEST_F(TriggerContactsTest, MoversSwitchedOffAndOnInTurnTouchWhatTheyLieOver) {
    constexpr int kRunners = 6;  // in lane i / 2: the even ones run right, the odd ones creep
    std::vector<GameObject*> runners;
    std::vector<std::vector<GameObject*>> rows(kRunners / 2);
    auto laneY = [](int i) { return 3.0f * static_cast<float>(i / 2); };
    for (int i = 0; i < kRunners; ++i) {
        if (i % 2 == 0) {
            for (int k = 0; k < 20; ++k) {
                rows[i / 2].push_back(Circle("probe", {0.5f * k, laneY(i)}, 0.1f));
            }
        }
        runners.push_back(Circle("runner", {-1.0f, laneY(i)}, 0.15f));
    }
    // Never within a two-hundredth of the edge of touching.
    auto runnerX = [](int i, int frame) {
        const float f = static_cast<float>(frame);
        const float at = 0.023f * static_cast<float>(i);
        // The walkers set off later than the runners.
        return i % 2 == 0 ? -1.0f + at + 0.0953f * f
                          : 5.0f + at - 0.001f * std::max(f - 10.0f, 0.0f);
    };
    for (int frame = 0; frame < 120; ++frame) {
        for (int i = 0; i < kRunners; ++i) {
            runners[i]->transform().SetPosition(Vec3{runnerX(i, frame), laneY(i), 0});
        }
        // The runners switched off and on in an order that keeps reshuffling who is where in
        // the physics world's lists (not last off, first on).
        constexpr int kOrder[] = {0, 2, 0, 4, 2, 4};
        Collider& toggled = *runners[kOrder[frame % 6]]->GetComponent<Collider>();
        toggled.SetEnabled(!toggled.enabled());
        Step();
        for (int i = 0; i < kRunners; ++i) {
            const Collider& runner = *runners[i]->GetComponent<Collider>();
            const float x = runnerX(i, frame);
            for (int k = 0; k < 20; ++k) {
                const bool near = runner.enabled() && std::fabs(x - 0.5f * k) < 0.25f;
                ASSERT_EQ(runner.IsTouching(*rows[i / 2][k]->GetComponent<Collider>()), near)
                    << "runner " << i << " probe " << k << " frame " << frame;
            }
            if (i % 2 == 0) {
                const Collider& other = *runners[i + 1]->GetComponent<Collider>();
                const bool near = runner.enabled() && other.enabled() &&
                                  std::fabs(x - runnerX(i + 1, frame)) < 0.3f;
                ASSERT_EQ(runner.IsTouching(other), near) << "lane " << i / 2 << " frame " << frame;
            }
        }
    }
}

}  // namespace
