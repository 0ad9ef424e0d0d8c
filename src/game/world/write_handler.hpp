// The level cipher. Level files, and the names they are stored under, are AES-192-CBC enciphered
// (PKCS#7 padding) with the fixed key and initialisation vector of
// config/level_cipher_settings.hpp, then written as standard Base64 with every "/" turned into "_"
// so a name is a valid file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "level_cipher_settings.hpp"

class WriteHandler {
public:
    // The key text: 32 Base64 characters that decode to the 24 key bytes. The same value on every
    // construction, so it is a constant here.
    static constexpr std::string_view keyStr = level_cipher::kKeyText;

    // Enciphers the UTF-8 bytes of PlainText. The result is a whole number of 16-byte blocks
    // (at least one) in Base64: 24 characters for up to 15 bytes, 44 for 16 to 31, and so on.
    // It never contains "/", and may contain "+", "_" and "=".
    std::string Encrypt(std::string_view PlainText) const;

    // Reverses Encrypt. "_" is read as "/" (so text with either deciphers); ASCII white space is
    // skipped, as a level file may end with a line break. Fails with a message when the text is
    // not Base64, is not a whole number of blocks, has wrong padding, or does not decipher to
    // UTF-8 text. Never throws.
    Result<std::string> Decrypt(std::string_view CipherText) const;
};

namespace level_cipher {

using Bytes = std::vector<unsigned char>;
// AES-192-CBC with PKCS#7 padding under the game's key and vector, two ways: OpenSSL's EVP
// interface (the desktop) and its AES block functions (the web build, where EVP would bring every
// provider along). Both give the same bytes; nothing when the padding is wrong (deciphering) or
// the cipher cannot be set up.
std::optional<Bytes> EvpCipher(bool encrypt, const unsigned char* data, std::size_t size);
std::optional<Bytes> BlockCipher(bool encrypt, const unsigned char* data, std::size_t size);

}  // namespace level_cipher

// Folder of the level files among the resources.
inline constexpr std::string_view kMapConfigFolder = "MapConfig/";

// Resource name of the level file of level number `level`: "MapConfig/" followed by the
// enciphered decimal text of the number (24 characters for a number of up to 15 digits).
std::string MapConfigResourceName(std::int64_t level);
