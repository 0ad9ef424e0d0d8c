// The preference store's file, read as the store reads it at start-up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/prefs/player_prefs_testing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::vector<std::string> dropped;
    (void)engine::prefs_testing::ParseStoreText(text, error, dropped);
    return 0;
}
