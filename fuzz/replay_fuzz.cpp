// A replay file, read as --replay reads it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/replay/replay.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto replay = ParseReplay(text);
    if (replay) {
        // What was accepted writes back and reads again.
        if (!ParseReplay(ReplayToJson(*replay))) __builtin_trap();
    }
    return 0;
}
