// The arithmetic of one frame of the busiest level written as a plain loop over plain arrays, with
// no engine: six movers walking their routes, seven fan blades turning (each a box whose corners
// are turned and tested against the hero), sixteen coins tested against the hero, and three pixel
// probes into a 900 x 1600 map picture. What the engine's frame costs beyond this is overhead;
// compare with BM_BusiestLevelFrame in the same run.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct V {
    float x = 0, y = 0;
};
V operator-(V a, V b) {
    return {a.x - b.x, a.y - b.y};
}
float Dot(V a, V b) {
    return a.x * b.x + a.y * b.y;
}

struct Mover {
    V at;
    std::array<V, 4> route;
    int next = 0;
};

struct Blade {
    V centre;
    float angle = 0;
    V half{0.9f, 0.08f};
};

// Distance test of a circle against a turned box (separating axes of the box).
bool CircleTouchesBox(V c, float r, const Blade& b) {
    float cs = std::cos(b.angle), sn = std::sin(b.angle);
    V d = c - b.centre;
    V local{d.x * cs + d.y * sn, -d.x * sn + d.y * cs};
    float qx = std::fmax(-b.half.x, std::fmin(local.x, b.half.x));
    float qy = std::fmax(-b.half.y, std::fmin(local.y, b.half.y));
    V q{local.x - qx, local.y - qy};
    return Dot(q, q) < r * r;
}

void BM_PlainLoopFrame(benchmark::State& state) {
    constexpr float dt = 1.0f / 60.0f;
    std::vector<uint8_t> picture(900 * 1600 * 4, 40);
    std::array<Mover, 6> movers{};
    for (int i = 0; i < 6; ++i) {
        float f = static_cast<float>(i);
        movers[static_cast<size_t>(i)].at = {1 + f, 2 + f};
        movers[static_cast<size_t>(i)].route = {V{1 + f, 2 + f}, V{3 + f, 2 + f}, V{3 + f, 5 + f},
                                                V{1 + f, 5 + f}};
    }
    std::array<Blade, 7> blades{};
    for (int i = 0; i < 7; ++i) blades[static_cast<size_t>(i)].centre = {static_cast<float>(i), 8};
    std::array<V, 16> coins{};
    for (int i = 0; i < 16; ++i) {
        coins[static_cast<size_t>(i)] = {0.5f * static_cast<float>(i % 8), 12.0f + (i / 8)};
    }
    std::array<bool, 16> taken{};
    V hero{4.5f, 1.0f};
    float heroDirection = 1;
    int frame = 0;
    int hits = 0;
    for (auto _ : state) {
        ++frame;
        if (frame % 20 == 0) heroDirection = -heroDirection;
        // Three probes ahead of the hero into the picture, as the movement test does.
        bool free = true;
        for (int p = 0; p < 3; ++p) {
            float px = hero.x + heroDirection * 0.3f;
            float py = hero.y - 0.2f + 0.2f * static_cast<float>(p);
            int column = static_cast<int>(px / 9.0f * 900.0f);
            int row = static_cast<int>((16.0f - py) / 16.0f * 1600.0f);
            column = column < 0 ? 0 : column > 899 ? 899 : column;
            row = row < 0 ? 0 : row > 1599 ? 1599 : row;
            const uint8_t* px4 = &picture[static_cast<size_t>(row * 900 + column) * 4];
            free = free && (px4[0] > 2 || px4[1] > 2 || px4[2] > 2);
        }
        if (free) hero.x += heroDirection * 2.4f * dt;
        for (Mover& m : movers) {
            V target = m.route[static_cast<size_t>(m.next)];
            V d = target - m.at;
            float len = std::sqrt(Dot(d, d));
            if (len < 0.05f) {
                m.next = (m.next + 1) % 4;
            } else {
                m.at.x += d.x / len * 1.5f * dt;
                m.at.y += d.y / len * 1.5f * dt;
            }
            V h = hero - m.at;
            hits += Dot(h, h) < 0.6f * 0.6f;
        }
        for (Blade& b : blades) {
            b.angle += 3.0f * dt;
            hits += CircleTouchesBox(hero, 0.3f, b);
        }
        for (size_t i = 0; i < coins.size(); ++i) {
            V d = hero - coins[i];
            if (!taken[i] && Dot(d, d) < 0.5f * 0.5f) taken[i] = true;
        }
        benchmark::DoNotOptimize(hits);
        benchmark::DoNotOptimize(hero);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoopFrame);

}  // namespace
