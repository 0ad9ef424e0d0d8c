// Build settings of the level cipher. Every shipped level file, and every level file's name, is
// enciphered with this key and initialisation vector, so they are part of the level file format:
// they were chosen once and must never change, or no existing level file will decipher.
//
// The key is not a secret. The game itself deciphers its levels, so the key ships inside the
// program; the cipher only keeps level files from being read or edited by accident.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace level_cipher {

// 32 Base64 characters, no padding: exactly 24 bytes, so the cipher is AES-192.
inline constexpr std::string_view kKeyText = "DvwQTgyh9//a8Zkx+9RRuty4Uh7UbHqB";

// The fixed 16-byte initialisation vector (one AES block).
inline constexpr std::array<std::uint8_t, 16> kInitVector = {
    0x58, 0x39, 0xd7, 0xb0, 0x55, 0x53, 0xf2, 0x60, 0xc5, 0x15, 0x79, 0xb5, 0xab, 0xb9, 0xe1, 0xda,
};

}  // namespace level_cipher
