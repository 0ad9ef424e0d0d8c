// The physics world works out a moving collider's exact box from its pieces' extents instead of
// asking Box2D; the loose boxes in its tree, and with them the order its contacts are found in,
// depend on those boxes being Box2D's own to the bit.
#include "engine/physics/piece_box.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

using engine::physics_world::BoxAt;
using engine::physics_world::CircleExtent;
using engine::physics_world::PolygonExtent;

bool SameBits(const b2AABB& a, const b2AABB& b) {
    return std::memcmp(&a, &b, sizeof(b2AABB)) == 0;
}

// Turned and moved far and near, with positions whose sums round (large and tiny parts mixed).
TEST(PieceBoxTest, IsBox2DsOwnBoxToTheBitForCirclesAndPolygons) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> far(-400.0f, 400.0f);
    std::uniform_real_distribution<float> near(-3.0f, 3.0f);
    for (int i = 0; i < 20000; ++i) {
        b2Transform xf;
        xf.p.Set(i % 2 ? far(rng) : near(rng), i % 3 ? near(rng) : far(rng));
        xf.q.Set(i % 5 == 0 ? 0.0f : near(rng) * 2.0f);

        b2CircleShape circle;
        circle.m_p.Set(near(rng), near(rng));
        circle.m_radius = std::fabs(near(rng));
        b2AABB expected;
        circle.ComputeAABB(&expected, xf, 0);
        ASSERT_TRUE(SameBits(BoxAt(CircleExtent(circle, xf.q), xf.p), expected)) << "circle " << i;

        b2Vec2 corners[b2_maxPolygonVertices];
        const int count = 3 + i % (b2_maxPolygonVertices - 2);
        for (int k = 0; k < count; ++k) {
            float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(count);
            float r = 0.05f + std::fabs(near(rng));
            corners[k].Set(r * std::cos(a) + near(rng) * 0.01f, r * std::sin(a));
        }
        b2PolygonShape polygon;
        polygon.Set(corners, count);
        polygon.ComputeAABB(&expected, xf, 0);
        ASSERT_TRUE(SameBits(BoxAt(PolygonExtent(polygon, xf.q), xf.p), expected))
            << "polygon " << i << " of " << polygon.m_count << " corners";
    }
}

}  // namespace

namespace {

using engine::physics_world::Answer;
using engine::physics_world::CircleAgainstCircle;
using engine::physics_world::CircleAgainstPolygon;

// Where the physics world answers a circle's overlap itself (clearly apart, clearly inside), it
// must give Box2D's answer; pieces are placed around the edge of touching, where it matters.
TEST(PieceBoxTest, OverlapsAnsweredWithoutBox2DAreBox2DsAnswers) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> turn(-4.0f, 4.0f);
    b2Vec2 corners[4] = {{-0.3f, -0.35f}, {0.3f, -0.35f}, {0.3f, 0.35f}, {-0.3f, 0.35f}};
    b2PolygonShape box;
    box.Set(corners, 4);
    int known[2] = {0, 0};
    for (int i = 0; i < 40000; ++i) {
        b2Transform xp;
        xp.p.Set(turn(rng) * 20.0f, turn(rng) * 20.0f);
        xp.q.Set(i % 4 == 0 ? 0.0f : turn(rng));
        b2CircleShape circle;
        circle.m_radius = 0.05f + unit(rng) * 0.5f;
        circle.m_p.Set(i % 3 == 0 ? 0.0f : unit(rng) * 0.2f, 0.0f);
        // A distance from the box's middle that puts the circle just inside, across or just
        // outside the box's edge, in any direction.
        const float a = turn(rng);
        const float d = unit(rng) * (0.5f + circle.m_radius) * 1.2f;
        b2Transform xc;
        xc.p = xp.p + b2Vec2(d * std::cos(a), d * std::sin(a));
        xc.q.Set(turn(rng));
        const bool truth = b2TestOverlap(&box, 0, &circle, 0, xp, xc);
        const Answer quick = CircleAgainstPolygon(box, xp, circle, xc);
        if (quick != Answer::Ask) {
            ASSERT_EQ(quick == Answer::Touching, truth) << "box and circle " << i;
            ++known[truth];
        }

        b2CircleShape other;
        other.m_radius = 0.05f + unit(rng) * 0.5f;
        other.m_p.Set(0.0f, unit(rng) * 0.1f);
        const bool circlesTruth = b2TestOverlap(&other, 0, &circle, 0, xp, xc);
        const Answer circlesQuick = CircleAgainstCircle(other, xp, circle, xc);
        if (circlesQuick != Answer::Ask) {
            ASSERT_EQ(circlesQuick == Answer::Touching, circlesTruth) << "circles " << i;
        }
    }
    // The quick answers must also be given, on both sides, or they spare nothing.
    EXPECT_GT(known[0], 1000);
    EXPECT_GT(known[1], 1000);
}

}  // namespace
