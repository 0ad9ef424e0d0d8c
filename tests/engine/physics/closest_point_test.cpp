/*
 * Checks the geometry of collider shapes in two parts. A table of objects, each with a position,
 * rotation, scale and collider factory, is run through ClosestPoint and compared in world space. A
 * second table feeds outlines to SplitOutline and checks the number of pieces, their corner limit
 * and their winding.
 */
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/physics/collider.hpp"
#include "engine/physics/collider_shape.hpp"
#include "support/engine_fixture.hpp"

using engine::BoxCollider;
using engine::CircleCollider;
using engine::Collider;
using engine::ColliderPart;
using engine::GameObject;
using engine::PolygonCollider;
using engine::Vec2;
using engine::Vec3;

namespace {

// One row of the table. Shape sizes are local, while query and expected are world points; rotation
// is in degrees. A query inside the shape expects itself back.
struct ClosestCase {
    const char* name;
    std::function<Collider*(GameObject*)> make;
    Vec3 position;
    float rotation;
    Vec3 scale;
    Vec2 query;
    Vec2 expected;
    // gtest finds this by argument-dependent lookup and prints the name instead of the raw bytes
    // of the row.
    friend void PrintTo(const ClosestCase& c, std::ostream* os) { *os << c.name; }
};

class ColliderClosestPointTest : public EngineTest,
                                 public ::testing::WithParamInterface<ClosestCase> {};

TEST_P(ColliderClosestPointTest, FindsTheNearestPointOfTheShapeInTheWorld) {
    const ClosestCase& c = GetParam();
    GameObject* o = GameObject::Create(c.name);
    o->transform().SetPosition(c.position);
    o->transform().SetLocalRotation(c.rotation);
    o->transform().SetLocalScale(c.scale);
    // The collider is added after the transform is set and no frame is stepped, so ClosestPoint
    // has to work from the transform as it stands.
    Collider* collider = c.make(o);
    Vec2 got = collider->ClosestPoint(c.query);
    EXPECT_NEAR(got.x, c.expected.x, 1e-4f) << c.name;
    EXPECT_NEAR(got.y, c.expected.y, 1e-4f) << c.name;
}

Collider* UnitCircle(GameObject* o) {
    return o->AddComponent<CircleCollider>(1.0f);
}
Collider* OffsetCircle(GameObject* o) {
    // The offset is local and turns with the object: at 90 degrees the centre (1, 0) moves to (0,
    // 1), and the radius of 0.5 puts the top at (0, 1.5).
    return o->AddComponent<CircleCollider>(0.5f, Vec2{1.0f, 0.0f});
}
Collider* Box2x1(GameObject* o) {
    return o->AddComponent<BoxCollider>(Vec2{2.0f, 1.0f});
}
Collider* LShape(GameObject* o) {
    // The inner corner at (1, 1) makes the outline concave. The query (3, 2) lies on the hull's
    // edge x + y = 5, so a collider that used the hull would return the query and not (3, 1).
    return o->AddComponent<PolygonCollider>(
        std::vector<Vec2>{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}});
}
Collider* Triangle(GameObject* o) {
    // Clockwise on purpose: either winding is accepted.
    return o->AddComponent<PolygonCollider>(std::vector<Vec2>{{0, 0}, {0, 2}, {2, 0}});
}

const Vec3 kOne{1, 1, 1};

// Scaling a circle by (-3, 2) gives radius 3, the larger absolute factor. The 2x1 box turned by 90
// degrees is 0.5 wide to each side, so at x = 10 its face is at 10.5. The L scaled by 2 ends at y
// = 8.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ColliderClosestPointTest,
    ::testing::Values(
        ClosestCase{"CircleOutside", UnitCircle, {2, 3, 0}, 0, kOne, {5, 3}, {3, 3}},
        ClosestCase{"CircleInsideIsThePointItself",
                    UnitCircle,
                    {2, 3, 0},
                    0,
                    kOne,
                    {2.5f, 3.2f},
                    {2.5f, 3.2f}},
        ClosestCase{
            "CircleScaledByTheLargerAxis", UnitCircle, {0, 0, 0}, 0, {-3, 2, 1}, {0, 10}, {0, 3}},
        ClosestCase{
            "CircleOffsetTurnsWithTheObject", OffsetCircle, {0, 0, 0}, 90, kOne, {0, 5}, {0, 1.5f}},
        ClosestCase{"BoxFace", Box2x1, {0, 0, 0}, 0, kOne, {0, 3}, {0, 0.5f}},
        ClosestCase{"BoxCorner", Box2x1, {0, 0, 0}, 0, kOne, {4, 4}, {1, 0.5f}},
        ClosestCase{"BoxTurned", Box2x1, {10, 0, 0}, 90, kOne, {13, 0}, {10.5f, 0}},
        ClosestCase{"BoxMirroredKeepsItsSize", Box2x1, {0, 0, 0}, 0, {-1, 1, 1}, {5, 0}, {1, 0}},
        ClosestCase{"BoxInside", Box2x1, {0, 0, 0}, 0, kOne, {0.9f, -0.4f}, {0.9f, -0.4f}},
        ClosestCase{"PolygonInTheNotch", LShape, {0, 0, 0}, 0, kOne, {3, 2}, {3, 1}},
        ClosestCase{"PolygonNotchCorner", LShape, {0, 0, 0}, 0, kOne, {1.5f, 1.4f}, {1.5f, 1}},
        ClosestCase{"PolygonInsideTheArm", LShape, {0, 0, 0}, 0, kOne, {0.5f, 3}, {0.5f, 3}},
        ClosestCase{"PolygonScaled", LShape, {0, 0, 0}, 0, {2, 2, 1}, {1, 10}, {1, 8}},
        ClosestCase{"TriangleHypotenuse", Triangle, {0, 0, 0}, 0, kOne, {2, 2}, {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColliderShapeSplit, OutlinesBecomeConvexPiecesBox2DCanTake) {
    struct Case {
        const char* name;
        std::vector<Vec2> outline;
        int pieces;  // -1: any number of at least one
    };
    std::vector<Vec2> dodecagon;
    // Corners run counter-clockwise on the unit circle. Two pieces are enough for them: one with
    // eight corners leaves six for the other, as both share the two ends of the cut.
    for (int i = 0; i < 12; ++i) {
        float a = static_cast<float>(i) * 6.2831853f / 12.0f;
        dodecagon.push_back({std::cos(a), std::sin(a)});
    }
    // The L has six corners and so yields 6 - 2 = 4 triangles. Outlines with no area, too few
    // points or a tiny size expect 0 pieces.
    const Case cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1},
        {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1},
        {"repeated and collinear points dropped",
         {{0, 0}, {0.5f, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}},
         1},
        {"twelve corners in fans of eight", dodecagon, 2},
        {"concave L in triangles", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}, 4},
        {"self-crossing bow tie becomes its hull", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 1},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, 0},
        {"two points", {{0, 0}, {1, 1}}, 0},
        {"tiny", {{0, 0}, {0.001f, 0}, {0, 0.001f}}, 0},
    };
    for (const Case& c : cases) {
        std::vector<Vec2> points = c.outline;
        std::vector<ColliderPart> parts;
        bool ok = engine::SplitOutline(points, parts);
        // The return value must be false exactly when no piece is expected; a row with -1 counts
        // as a success.
        EXPECT_EQ(ok, c.pieces != 0) << c.name;
        if (c.pieces >= 0) {
            EXPECT_EQ(static_cast<int>(parts.size()), c.pieces) << c.name;
        }
        for (const ColliderPart& part : parts) {
            ASSERT_GE(part.count, 3) << c.name;
            ASSERT_LE(part.count, engine::kMaxPartCorners) << c.name;
            for (int i = 0; i < part.count; ++i) {
                Vec2 a = part.corners[static_cast<size_t>(i)];
                Vec2 b = part.corners[static_cast<size_t>((i + 1) % part.count)];
                Vec2 n = part.corners[static_cast<size_t>((i + 2) % part.count)];
                // Cross product of the edges a to b and b to n, positive for a left turn at b. For
                // the unit square it is 1 * 1 - 0 * 0 = 1. Demanding more than zero also rules out
                // three corners in a line, and the modulo closes the ring.
                float turn = (b - a).x * (n - b).y - (b - a).y * (n - b).x;
                EXPECT_GT(turn, 0.0f) << c.name << ": pieces are convex and counter-clockwise";
            }
        }
    }
}

}  // namespace
