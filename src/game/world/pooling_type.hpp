// The kinds of objects the object pool keeps. Stored and compared as their integer values.
#pragma once

#include <cstdint>

enum class PoolingType : std::int32_t {
    SecurityWhite = 0,
    SecurityRed = 1,
    SecurityOrange = 2,
    SecurityBlue = 3,
    SecurityGreen = 4,
    SecurityPurple = 5,
    CanhQuatCong = 6,
    CanhQuatThang = 7,
    NinjaRed = 8,
    NinjaWhite = 9,
    Quat1Canh = 10,
    fxVaCham = 11,
    Hammer = 12,
    HoleCroating = 13,
    EfxVoGach = 14,
    Burn = 15,
    LevelElem = 16,
};

inline constexpr int kPoolingTypeCount = 17;
