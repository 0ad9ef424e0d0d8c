/*
 * Turns short texts and level files into enciphered, file-name-friendly Base64 and back. Encrypt
 * pads and enciphers the bytes, encodes them and swaps "/" for "_"; Decrypt undoes these steps in
 * reverse and checks the result of each before going on. Two interchangeable cipher routines sit
 * underneath, one chosen at compile time, and both draw on the same key bytes, decoded once on
 * first use. They must produce identical bytes, because level names are found by enciphering the
 * level number again.
 */
#include "game/world/write_handler.hpp"

// The AES block functions are kept by OpenSSL 3 for compatibility; they are what lets the web
// build leave the providers out (see BlockCipher below).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/aes.h>
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A character's index is its six-bit value, so this must stay in step with Base64Value.
constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kBlockSize = 16;
constexpr std::size_t kKeySize = 24;

// Gives -1 for all other characters, "=" and "_" included: the decoder handles padding itself, and
// Decrypt turns "_" into "/" beforehand. For example 'c' is 2 + 26 = 28. It is constexpr so the
// key text can be checked while compiling.
constexpr int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

constexpr bool IsPlainBase64(std::string_view text) {
    for (char c : text) {
        if (Base64Value(c) < 0) return false;
    }
    return true;
}

// 32 unpadded Base64 characters are exactly 24 bytes: AES-192 and nothing else.
static_assert(WriteHandler::keyStr.size() == 32 && IsPlainBase64(WriteHandler::keyStr),
              "the level cipher key text must be 32 Base64 characters (24 bytes)");

constexpr bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Packs three bytes into 24 bits and writes them as four six-bit characters. The single byte 0x4D
// becomes 19, 16 and two pads: "TQ==". Empty input gives an empty string.
std::string EncodeBase64(const unsigned char* data, std::size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t left = size - i;
        // `left` guards the reads past the end; missing bytes count as zero bits.
        const std::uint32_t chunk = (std::uint32_t{data[i]} << 16) |
                                    (left > 1 ? std::uint32_t{data[i + 1]} << 8 : 0) |
                                    (left > 2 ? std::uint32_t{data[i + 2]} : 0);
        out += kBase64Alphabet[(chunk >> 18) & 63];
        out += kBase64Alphabet[(chunk >> 12) & 63];
        out += left > 1 ? kBase64Alphabet[(chunk >> 6) & 63] : '=';
        out += left > 2 ? kBase64Alphabet[chunk & 63] : '=';
    }
    return out;
}

// Strict standard Base64: groups of four characters, "=" only as the last one or two.
Result<std::vector<unsigned char>> DecodeBase64(std::string_view text) {
    using R = Result<std::vector<unsigned char>>;
    // Empty text passes this test and decodes to no bytes, which Decrypt then refuses by size.
    if (text.size() % 4 != 0) {
        return R::Fail("not Base64: " + std::to_string(text.size()) +
                       " characters is not a multiple of 4");
    }
    std::vector<unsigned char> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::array<int, 4> v{};
        int padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            if (c == '=' && last && k >= 2) {
                ++padding;
                v[k] = 0;
                continue;
            }
            // Once a "=" has been seen, any other character in the group counts as invalid, so
            // "TQ=A" fails at position 3.
            v[k] = padding > 0 ? -1 : Base64Value(c);
            if (v[k] < 0) {
                return R::Fail("not Base64: unexpected character '" + std::string(1, c) +
                               "' at position " + std::to_string(i + k));
            }
        }
        const std::uint32_t chunk = (std::uint32_t(v[0]) << 18) | (std::uint32_t(v[1]) << 12) |
                                    (std::uint32_t(v[2]) << 6) | std::uint32_t(v[3]);
        // Each "=" removes one output byte. "TQ==" gives chunk 0x4D0000 with two pads, so only
        // 0x4D is kept. The casts keep the low eight bits.
        out.push_back(static_cast<unsigned char>(chunk >> 16));
        if (padding < 2) out.push_back(static_cast<unsigned char>(chunk >> 8));
        if (padding < 1) out.push_back(static_cast<unsigned char>(chunk));
    }
    return R::Ok(std::move(out));
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(const std::vector<unsigned char>& bytes, std::size_t size) {
    std::size_t i = 0;
    while (i < size) {
        const unsigned char b = bytes[i];
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        // The smallest code point that needs this many bytes; anything below it is an overlong
        // form. C0 80 decodes to 0, under 0x80, and is refused.
        std::uint32_t min = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07, min = 0x10000;
        } else {
            // Reached by a continuation byte with no lead byte before it (0x80 to 0xBF) and by
            // 0xF8 and above.
            return false;
        }
        // The sequence must fit in what remains: a final C3 has one byte left but needs two. As i
        // is below size, the subtraction cannot wrap.
        if (size - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned char c = bytes[i + k];
            if ((c & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
            // 0xE9.
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Decodes the key text on the first call and hands out the same array afterwards. The result is
// read without a check because the static_assert above already guarantees 24 decodable bytes.
const std::array<unsigned char, kKeySize>& KeyBytes() {
    static const std::array<unsigned char, kKeySize> key = [] {
        std::array<unsigned char, kKeySize> bytes{};
        const auto decoded = DecodeBase64(WriteHandler::keyStr);
        for (std::size_t i = 0; i < kKeySize; ++i) bytes[i] = decoded.Value()[i];
        return bytes;
    }();
    return key;
}

// Lets the context free itself on each of EvpCipher's return paths.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

}  // namespace

namespace level_cipher {

// Relies on EVP's default PKCS#7 padding, which the final call adds when enciphering and checks
// when deciphering. The size is passed on as an int and must fit in one.
std::optional<Bytes> EvpCipher(bool encrypt, const unsigned char* data, std::size_t size) {
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_192_cbc(), nullptr, KeyBytes().data(),
                                  kInitVector.data(), encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    // Padding can add up to a whole block: 16 bytes of input become 32.
    Bytes out(size + kBlockSize);
    int written = 0;
    int finalWritten = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, data, static_cast<int>(size)) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + written, &finalWritten) != 1) {
        return std::nullopt;
    }
    // Cuts the buffer to what was really written. Five bytes enciphered give 0 from the update and
    // 16 from the final call, so 16 remain of the 21 reserved.
    out.resize(static_cast<std::size_t>(written + finalWritten));
    return out;
}

// Does by hand what EVP does by itself: AES_cbc_encrypt only chains blocks, so padding is added
// and checked here. Each direction needs its own key schedule.
std::optional<Bytes> BlockCipher(bool encrypt, const unsigned char* data, std::size_t size) {
    AES_KEY key;
    if ((encrypt ? AES_set_encrypt_key(KeyBytes().data(), kKeySize * 8, &key)
                 : AES_set_decrypt_key(KeyBytes().data(), kKeySize * 8, &key)) != 0) {
        return std::nullopt;
    }
    // AES_cbc_encrypt overwrites the vector it is given, so it works on a copy.
    std::array<unsigned char, kBlockSize> iv{};
    std::copy(kInitVector.begin(), kInitVector.end(), iv.begin());
    if (encrypt) {
        // PKCS#7: 1 to 16 bytes, each holding their count.
        const std::size_t pad = kBlockSize - size % kBlockSize;
        // Five bytes get 11 bytes of value 11; 16 bytes get a full extra block of 16s, so there is
        // always a count to read back.
        Bytes in(data, data + size);
        in.insert(in.end(), pad, static_cast<unsigned char>(pad));
        Bytes out(in.size());
        AES_cbc_encrypt(in.data(), out.data(), in.size(), &key, iv.data(), AES_ENCRYPT);
        return out;
    }
    // Also makes sure that out.back() below has a byte to read.
    if (size == 0 || size % kBlockSize != 0) return std::nullopt;
    Bytes out(size);
    AES_cbc_encrypt(data, out.data(), size, &key, iv.data(), AES_DECRYPT);
    const std::size_t pad = out.back();
    // With the count at most 16 and size at least 16, size - pad below cannot wrap.
    if (pad == 0 || pad > kBlockSize) return std::nullopt;
    for (std::size_t i = size - pad; i < size; ++i) {
        if (out[i] != pad) return std::nullopt;
    }
    out.resize(size - pad);
    return out;
}

}  // namespace level_cipher

namespace {

// The web build deciphers every level through the block functions: OpenSSL's EVP interface
// brings all of its providers with it, about a megabyte of the web build's code.
std::optional<level_cipher::Bytes> Cipher(bool encrypt, const unsigned char* data,
                                          std::size_t size) {
#ifdef __EMSCRIPTEN__
    return level_cipher::BlockCipher(encrypt, data, size);
#else
    return level_cipher::EvpCipher(encrypt, data, size);
#endif
}

}  // namespace

// An empty result means the cipher failed. It cannot be mistaken for success, as even an empty
// PlainText is padded to one block and gives 24 characters.
std::string WriteHandler::Encrypt(std::string_view PlainText) const {
    const auto out =
        Cipher(true, reinterpret_cast<const unsigned char*>(PlainText.data()), PlainText.size());
    if (!out) return {};
    std::string text = EncodeBase64(out->data(), out->size());
    for (char& c : text) {
        if (c == '/') c = '_';
    }
    return text;
}

Result<std::string> WriteHandler::Decrypt(std::string_view CipherText) const {
    using R = Result<std::string>;
    std::string base64;
    base64.reserve(CipherText.size());
    for (char c : CipherText) {
        // Dropped before decoding, or a closing line break would upset the groups of four.
        // Positions in the decoder's messages therefore count without white space.
        if (IsSpace(c)) continue;
        base64 += c == '_' ? '/' : c;
    }
    auto bytes = DecodeBase64(base64);
    if (!bytes) return R::Fail(bytes.Error());
    const std::size_t size = bytes->size();
    if (size == 0 || size % kBlockSize != 0) {
        return R::Fail("cipher text is " + std::to_string(size) +
                       " bytes, not a whole number of 16-byte blocks");
    }

    const auto deciphered = Cipher(false, bytes->data(), size);
    if (!deciphered) {
        return R::Fail("wrong padding after deciphering: not enciphered with this game's key");
    }
    const std::vector<unsigned char>& plain = *deciphered;
    const std::size_t plainSize = plain.size();
    // A second test after the padding: bytes deciphered with another key can end in a valid pad by
    // chance, a last byte of 1 being enough.
    if (!IsUtf8(plain, plainSize)) {
        return R::Fail("deciphered bytes are not UTF-8 text: not enciphered with this game's key");
    }
    return R::Ok(std::string(reinterpret_cast<const char*>(plain.data()), plainSize));
}

// The same number gives the same name each time, as key and vector are fixed. Level 7 is one byte,
// padded to 16, hence 24 characters after the folder.
std::string MapConfigResourceName(std::int64_t level) {
    return std::string(kMapConfigFolder) + WriteHandler().Encrypt(std::to_string(level));
}
