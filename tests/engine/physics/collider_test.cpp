/*
 * Checks touch callbacks between colliders and the nearest point of each shape. Make builds an
 * object with a shape and a Toucher that records whom it touched. Tests then move, turn, disable
 * or destroy objects and step frames, since the records change only while frames run. The
 * ClosestPoint table needs no frames and asks the collider directly.
 */
#include <cmath>
#include <vector>

#include "engine/physics/collider.hpp"
#include "support/case_name.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// Records the name of each object it is told about, as a string that outlives the object. The two
// flags make the callback change the set of colliders while touches are still being reported.
class Toucher : public engine::Component {
public:
    std::vector<std::string> touched;
    bool destroyOther = false;
    bool disableSelf = false;
    void OnTriggerEnter(engine::Collider& other) override {
        touched.push_back(other.gameObject().name());
        if (destroyOther) GameObject::Destroy(&other.gameObject());
        // Looks the shape up by its base type, so it works for circle and box alike; Make has
        // added one to the same object.
        if (disableSelf) gameObject().GetComponent<engine::Collider>()->SetEnabled(false);
    }
};

class CollidersTest : public EngineTest {
protected:
    // The shape keeps its default size, and callers set their own before the first Step. The
    // Toucher is handed out only if asked for, but each object gets one.
    template <class Shape>
    Shape* Make(const char* name, Vec3 at, Toucher** toucher = nullptr) {
        auto* go = GameObject::Create(name);
        go->transform().SetPosition(at);
        auto* shape = go->AddComponent<Shape>();
        auto* t = go->AddComponent<Toucher>();
        if (toucher) *toucher = t;
        return shape;
    }
};

TEST_F(CollidersTest, OneEnterPerTouchToBothObjects) {
    Toucher *ta = nullptr, *tb = nullptr;
    auto* a = Make<engine::CircleCollider>("a", {0, 0, 0}, &ta);
    a->radius = 0.5f;
    auto* b = Make<engine::BoxCollider>("b", {3, 0, 0}, &tb);
    Step(3);
    EXPECT_TRUE(ta->touched.empty());
    // The circle reaches x = 0.5, so a box centred at 0.8 overlaps it once its half width exceeds
    // 0.3.
    b->transform().SetPosition({0.8f, 0, 0});
    Step(30);  // staying in the overlap is one touch
    EXPECT_EQ(ta->touched, std::vector<std::string>{"b"});
    EXPECT_EQ(tb->touched, std::vector<std::string>{"a"});
    b->transform().SetPosition({3, 0, 0});
    // The frames spent apart let the contact end; without them the next move would continue the
    // old touch.
    Step(2);
    b->transform().SetPosition({0.5f, 0, 0});
    Step(2);
    EXPECT_EQ(ta->touched.size(), 2u) << "apart and back is a new touch";
}

TEST_F(CollidersTest, DisablingEndsTheContactAndEnablingIsANewTouch) {
    Toucher* ta = nullptr;
    auto* a = Make<engine::CircleCollider>("a", {0, 0, 0}, &ta);
    auto* b = Make<engine::CircleCollider>("b", {0.2f, 0, 0});
    Step(2);
    ASSERT_EQ(ta->touched.size(), 1u);
    b->SetEnabled(false);
    Step(3);
    b->SetEnabled(true);
    Step(2);
    EXPECT_EQ(ta->touched.size(), 2u);
    // Deactivating the whole object ends the contact just as disabling the collider did, and
    // coming back counts as a third touch.
    b->gameObject().SetActive(false);
    Step(3);
    EXPECT_EQ(ta->touched.size(), 2u) << "an inactive object touches nothing";
    b->gameObject().SetActive(true);
    Step(2);
    EXPECT_EQ(ta->touched.size(), 3u);
    (void)a;
}

TEST_F(CollidersTest, DestroyingOrDisablingInsideTheCallbackIsSafe) {
    Toucher* ta = nullptr;
    Make<engine::CircleCollider>("a", {0, 0, 0}, &ta);
    ta->destroyOther = true;
    // Object a overlaps both b and c, so its first callback destroys one partner and disables a
    // itself while the other pair may still be due.
    ta->disableSelf = true;
    Make<engine::CircleCollider>("b", {0.1f, 0, 0});
    Make<engine::CircleCollider>("c", {-0.1f, 0, 0});
    Step(3);
    EXPECT_FALSE(ta->touched.empty());
    // Either partner may be reported first, and the second may not be reported at all, so one
    // missing object is enough.
    EXPECT_EQ(GameObject::Find("b") == nullptr || GameObject::Find("c") == nullptr, true);
}

TEST_F(CollidersTest, ChildFollowsItsParentAndMirroringKeepsTheSize) {
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child");
    child->transform().SetParent(&parent->transform(), false);
    child->transform().SetLocalPosition({1, 0, 0});
    auto* c = child->AddComponent<engine::CircleCollider>();
    c->radius = 0.25f;
    Toucher* probe = nullptr;
    Make<engine::CircleCollider>("probe", {-1, 0, 0}, &probe)->radius = 0.1f;
    Step(2);
    EXPECT_TRUE(probe->touched.empty());
    // The child's local x of 1 times the scale of -1 puts it at x = -1, right on the probe.
    parent->transform().SetLocalScale({-1, 1, 0});  // the child is now drawn at x = -1
    Step(2);
    EXPECT_EQ(probe->touched, std::vector<std::string>{"child"});
    // Centre -1 less radius 0.25 gives -1.25; a radius that took the sign of the scale would give
    // -0.75.
    Vec2 edge = c->ClosestPoint({-3, 0});
    EXPECT_NEAR(edge.x, -1.25f, 1e-4f) << "a mirrored collider keeps its radius";
}

struct ClosestCase {
    const char* name;
    int shape;  // 0 circle r=1 at origin, 1 box 2x1, 2 triangle
    Vec2 query;
    Vec2 expected;
};

class ClosestPoint : public CollidersTest, public ::testing::WithParamInterface<ClosestCase> {};

TEST_P(ClosestPoint, OnTheOutlineOrThePointItself) {
    const ClosestCase& c = GetParam();
    auto* go = GameObject::Create("shape");
    engine::Collider* col = nullptr;
    if (c.shape == 0) {
        col = go->AddComponent<engine::CircleCollider>();
        // The size is set after the component was added and no frame follows, so ClosestPoint must
        // use the current value.
        static_cast<engine::CircleCollider*>(col)->radius = 1.0f;
    } else if (c.shape == 1) {
        col = go->AddComponent<engine::BoxCollider>();
        static_cast<engine::BoxCollider*>(col)->size = {2.0f, 1.0f};
    } else {
        col = go->AddComponent<engine::PolygonCollider>();
        // The slope lies on x + y = 2, which makes (1, 1) the nearest point to (2, 2).
        static_cast<engine::PolygonCollider*>(col)->points = {{0, 0}, {2, 0}, {0, 2}};
    }
    Vec2 p = col->ClosestPoint(c.query);
    EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.name;
    EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.name;
}

// The row names hold spaces and commas, which gtest does not accept in test names, so CaseName
// converts them.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ClosestPoint,
    ::testing::Values(ClosestCase{"circle, outside", 0, {3, 0}, {1, 0}},
                      ClosestCase{"circle, inside", 0, {0.2f, 0.3f}, {0.2f, 0.3f}},
                      ClosestCase{"box, beside", 1, {3, 0.2f}, {1, 0.2f}},
                      ClosestCase{"box, corner", 1, {2, 2}, {1, 0.5f}},
                      ClosestCase{"triangle, below", 2, {1, -1}, {1, 0}},
                      ClosestCase{"triangle, beyond the slope", 2, {2, 2}, {1, 1}},
                      ClosestCase{"triangle, inside", 2, {0.5f, 0.5f}, {0.5f, 0.5f}}),
    [](const auto& info) { return CaseName(info.param.name); });

TEST_F(CollidersTest, RotationTurnsTheOutline) {
    auto* go = GameObject::Create("blade");
    auto* box = go->AddComponent<engine::BoxCollider>();
    // Lying flat, the box reaches y = 0.1 and the probe starts at 0.9 - 0.05 = 0.85. Turned by 90
    // degrees it reaches y = 1 and covers the probe.
    box->size = {2.0f, 0.2f};
    Toucher* probe = nullptr;
    Make<engine::CircleCollider>("probe", {0, 0.9f, 0}, &probe)->radius = 0.05f;
    Step(2);
    EXPECT_TRUE(probe->touched.empty());
    go->transform().SetLocalRotation(90.0f);
    Step(2);
    EXPECT_EQ(probe->touched.size(), 1u);
}

}  // namespace
