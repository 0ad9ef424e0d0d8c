#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The one seeded generator every random draw of the game comes from, so a replay with the same
// seed makes the same draws.
class Random {
public:
    static void Seed(uint64_t seed) { Engine().seed(seed); }
    // A whole number in [min, max].
    static int Range(int min, int max) {
        if (max <= min) return min;
        return std::uniform_int_distribution<int>(min, max)(Engine());
    }
    // A number in [0, 1).
    static float Value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(Engine()); }

private:
    static std::mt19937_64& Engine() {
        static std::mt19937_64 engine(0x4e6967687473ULL);
        return engine;
    }
};

}  // namespace engine
