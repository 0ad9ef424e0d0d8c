// The stored player record, read as the home screen reads it, then written back.
#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/progress/player_data.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    PlayerData record;
    std::string error;
    if (PlayerData::Parse(text, record, &error)) {
        record.AddCoin(100);
        (void)record.GetNextMap();
        PlayerData back;
        if (!PlayerData::Parse(record.ToJsonText(), back, &error)) __builtin_trap();
    }
    return 0;
}
