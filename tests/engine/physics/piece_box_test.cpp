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
