// Why a rewarded video is shown. The value names travel as text in the "ad_reward" event.
#pragma once

#include <cstdint>
#include <string_view>

enum class RewardSource : std::int32_t {
    Saveme = 0,
    HammerBooster = 1,
    BurnBooster = 2,
};

constexpr std::string_view RewardSourceName(RewardSource source) {
    switch (source) {
        case RewardSource::Saveme:
            return "Saveme";
        case RewardSource::HammerBooster:
            return "HammerBooster";
        case RewardSource::BurnBooster:
            return "BurnBooster";
    }
    return "Unknown";
}
