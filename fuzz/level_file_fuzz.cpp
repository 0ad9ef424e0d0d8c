// A level file as the game reads it: enciphered text, deciphered, then parsed into a record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/world/map_config.hpp"
#include "game/world/write_handler.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto record = DecryptMapConfig(text);
    if (record) (void)record->GetTotalMoneyInHouseStore();
    // The deciphered text too: most inputs never get past the cipher.
    (void)ParseMapConfig(text);
    return 0;
}
