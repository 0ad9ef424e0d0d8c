// Why a rewarded video is shown. The value names travel as text in the "ad_reward" event.
#pragma once

#include <cstdint>
#include <string_view>

enum class RewardSource : std::int32_t {
    Saveme = 0,
    HammerBooster = 1,
    BurnBooster = 2,
    Hint = 3,  // the lose popup's hint: the winning way on the floor for the next play
};

constexpr std::string_view RewardSourceName(RewardSource source) {
    switch (source) {
        case RewardSource::Saveme:
            return "Saveme";
        case RewardSource::HammerBooster:
            return "HammerBooster";
        case RewardSource::BurnBooster:
            return "BurnBooster";
        case RewardSource::Hint:
            return "Hint";
    }
    return "Unknown";
}
