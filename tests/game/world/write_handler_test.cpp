/*
 * Proves that level texts survive enciphering and that the file names made from them stay stable.
 * Encrypt turns plain text into padded 16-byte blocks written as Base64 with "_" in place of "/";
 * Decrypt undoes this and gives back either the text or a reason, so the tests check IsOk before
 * they read the value. MapConfigResourceName puts an enciphered level number behind "MapConfig/".
 * The last test leaves the string layer and compares the two block implementations byte by byte,
 * on good and on damaged input.
 */
#include "game/world/write_handler.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Swap(std::string text, char from, char to) {
    for (char& c : text) {
        if (c == from) c = to;
    }
    return text;
}

TEST(WorldWriteHandler, RoundTripsAnyText) {
    // The lengths 15, 16 and 17 sit around the block size, and the explicit length 3 keeps the
    // zero byte at which a plain C string would end.
    const std::vector<std::string> texts = {
        "",
        "0",
        "12",
        "fifteen bytes..",
        "sixteen bytes...",
        "seventeen bytes..",
        "Nhà kho \xE2\x80\x94 \xE5\x80\x89\xE5\xBA\xAB \xF0\x9F\x8C\x99",  // accents, CJK, emoji
        std::string("a\0b", 3),
        R"({"spriteMap":"Maps/level1","map":0,"level":0,"_params":["1.5"]})",
        std::string(1000, 'x'),
    };
    const WriteHandler cipher;
    for (const std::string& text : texts) {
        const std::string enciphered = cipher.Encrypt(text);
        const auto back = cipher.Decrypt(enciphered);
        ASSERT_TRUE(back.IsOk()) << "text \"" << text << "\": " << back.Error();
        EXPECT_EQ(*back, text) << "enciphered as " << enciphered;
    }
}

TEST(WorldWriteHandler, OutputIsWholeBlocksInBase64) {
    struct Case {
        std::size_t plainBytes;
        std::size_t characters;
    };
    // Padding adds 1 to 16 bytes, so n bytes make n / 16 + 1 blocks: 100 bytes give 7 blocks,
    // which is 112 bytes, 38 groups of three and 152 characters.
    const Case cases[] = {{0, 24}, {1, 24}, {15, 24}, {16, 44}, {31, 44}, {32, 64}, {100, 152}};
    for (const Case& c : cases) {
        const std::string out = WriteHandler().Encrypt(std::string(c.plainBytes, 'k'));
        EXPECT_EQ(out.size(), c.characters) << c.plainBytes << " bytes of plain text";
    }
}

// The key and initialisation vector are part of the shipped level files: if either changes,
// every level file stops deciphering. These were computed once with the openssl command line.
TEST(WorldWriteHandler, KeepsTheShippedKeyAndVector) {
    struct Case {
        const char* plain;
        const char* enciphered;
    };
    const Case cases[] = {
        {"12", "0EORmQcqcZk3xxTMMRzmcA=="},
        {"0", "IJCUx7pM1XPWh2qbUSP1gA=="},
        {R"({"level":1})", "NeGQOnbVHsvAQIPRzkdKoA=="},
    };
    // A round trip alone would still pass with a new key, since both directions would change
    // together; these fixed texts would not.
    for (const Case& c : cases) {
        EXPECT_EQ(WriteHandler().Encrypt(c.plain), c.enciphered) << c.plain;
        const auto back = WriteHandler().Decrypt(c.enciphered);
        ASSERT_TRUE(back.IsOk()) << back.Error();
        EXPECT_EQ(*back, c.plain);
    }
}

TEST(WorldWriteHandler, NeverWritesSlashAndReadsBothForms) {
    const WriteHandler cipher;
    bool sawUnderscore = false;
    bool sawPlus = false;
    // The texts are 6 to 9 bytes long, one block each, and the same on every run, so whether "_"
    // and "+" turn up is not left to chance.
    for (int i = 0; i < 3000; ++i) {
        const std::string plain = "text " + std::to_string(i);
        const std::string out = cipher.Encrypt(plain);
        ASSERT_EQ(out.find('/'), std::string::npos) << out;
        sawPlus = sawPlus || out.find('+') != std::string::npos;
        // Comes after the "+" check so that outputs without "_" still count for sawPlus.
        if (out.find('_') == std::string::npos) continue;
        sawUnderscore = true;
        // The stored form has "_"; the standard Base64 form with "/" must decipher the same.
        const auto fromStored = cipher.Decrypt(out);
        const auto fromStandard = cipher.Decrypt(Swap(out, '_', '/'));
        ASSERT_TRUE(fromStored.IsOk()) << out << ": " << fromStored.Error();
        ASSERT_TRUE(fromStandard.IsOk()) << out << ": " << fromStandard.Error();
        EXPECT_EQ(*fromStored, plain);
        EXPECT_EQ(*fromStandard, plain);
    }
    EXPECT_TRUE(sawUnderscore) << "no output needed the \"/\" swap; the check above ran on nothing";
    EXPECT_TRUE(sawPlus);
}

TEST(WorldWriteHandler, SkipsWhiteSpaceAroundAFile) {
    const std::string out = WriteHandler().Encrypt("12");
    // The cut after 10 characters falls inside a Base64 group of four, so white space has to be
    // skipped there too, not just between groups.
    const auto back =
        WriteHandler().Decrypt(" " + out.substr(0, 10) + "\r\n" + out.substr(10) + "\n");
    ASSERT_TRUE(back.IsOk()) << back.Error();
    EXPECT_EQ(*back, "12");
}

TEST(WorldWriteHandler, RefusesBadInputWithAReason) {
    const WriteHandler cipher;
    const std::string good = cipher.Encrypt("a level");
    // The first three of four blocks: valid cipher text whose last deciphered byte is an 'x',
    // not a padding length. 48 bytes are 64 Base64 characters with nothing carried over.
    const std::string badPadding = cipher.Encrypt(std::string(60, 'x')).substr(0, 64);

    struct Case {
        std::string name;
        std::string text;
        std::string reasonContains;
    };
    // The reason shows which stage refuses. 20 characters decode to 15 bytes and 28 to 21, neither
    // of them whole blocks, and no bytes at all is refused too. The last three cases decipher with
    // good padding and fail at the text check: \xC0\xAF is a two-byte form of "/", and \xE2\x80
    // lacks its third byte.
    const std::vector<Case> cases = {
        {"empty", "", "whole number of 16-byte blocks"},
        {"not Base64 characters", "this is not base64!!!!!!", "not Base64"},
        {"length not a multiple of four", good.substr(0, good.size() - 1), "not Base64"},
        {"padding in the middle", "AAAA=AAAAAAAAAAAAAAAAAAA", "not Base64"},
        {"three equals signs", "AAAAAAAAAAAAAAAAAAAAA===", "not Base64"},
        {"one byte short of a block", "AAAAAAAAAAAAAAAAAAAA", "whole number of 16-byte blocks"},
        {"a block and a bit", std::string(28, 'A'), "whole number of 16-byte blocks"},
        {"wrong padding", badPadding, "padding"},
        {"not UTF-8 inside", cipher.Encrypt("\xFF\xFE level"), "UTF-8"},
        {"an overlong form inside", cipher.Encrypt("\xC0\xAF"), "UTF-8"},
        {"a cut-off character inside", cipher.Encrypt("ab\xE2\x80"), "UTF-8"},
    };
    for (const Case& c : cases) {
        const auto result = cipher.Decrypt(c.text);
        ASSERT_FALSE(result.IsOk()) << c.name << " deciphered to \"" << *result << "\"";
        EXPECT_NE(result.Error().find(c.reasonContains), std::string::npos)
            << c.name << ": " << result.Error();
    }
}

TEST(WorldWriteHandler, NamesEveryLevelFileWithOneBlock) {
    std::vector<std::int64_t> levels = {12};  // 0 comes in below, as 10^0 - 1
    // Stops at 15 digits: a 16-digit level would fill one block and need a second for its padding,
    // making 44 characters instead of 24. The list must stay free of repeats, as its size is
    // compared with the set of names.
    for (std::int64_t power = 1; power <= 1'000'000'000'000'000; power *= 10) {
        levels.push_back(power - 1);  // the largest number of each digit count, 9 to 15 nines
        if (power < 1'000'000'000'000'000) levels.push_back(power);
    }
    std::set<std::string> names;
    for (std::int64_t level : levels) {
        const std::string name = MapConfigResourceName(level);
        ASSERT_EQ(name.rfind("MapConfig/", 0), 0u) << name;
        const std::string cipherPart = name.substr(10);
        EXPECT_EQ(cipherPart.size(), 24u) << "level " << level << ": " << name;
        // 16 bytes are five groups of three and one byte over, which Base64 pads with "==".
        EXPECT_EQ(cipherPart.substr(22), "==") << "level " << level;
        EXPECT_EQ(cipherPart.find('/'), std::string::npos) << "level " << level;
        EXPECT_EQ(name, MapConfigResourceName(level)) << "names must be stable";
        const auto back = WriteHandler().Decrypt(cipherPart);
        ASSERT_TRUE(back.IsOk()) << back.Error();
        EXPECT_EQ(*back, std::to_string(level));
        names.insert(name);
    }
    EXPECT_EQ(names.size(), levels.size()) << "two levels share a file name";
    EXPECT_EQ(MapConfigResourceName(12), "MapConfig/0EORmQcqcZk3xxTMMRzmcA==");
}

}  // namespace

// The web build deciphers through the AES block functions, the desktop through EVP: both must
// agree to the byte, and refuse the same damaged texts.
TEST(WorldWriteHandler, BlockCipherMatchesEvp) {
    using level_cipher::BlockCipher;
    using level_cipher::Bytes;
    using level_cipher::EvpCipher;
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 1000u}) {
        Bytes plain(size);
        // 37 is odd, so the byte pattern repeats only after 256 steps and neighbouring blocks
        // differ; blocks in the wrong order would show.
        for (std::size_t i = 0; i < size; ++i) plain[i] = static_cast<unsigned char>(i * 37 + 11);
        const auto evp = EvpCipher(true, plain.data(), plain.size());
        const auto blocks = BlockCipher(true, plain.data(), plain.size());
        ASSERT_TRUE(evp && blocks) << size << " bytes";
        EXPECT_EQ(*blocks, *evp) << size << " bytes enciphered";
        const auto back = BlockCipher(false, evp->data(), evp->size());
        ASSERT_TRUE(back) << size << " bytes";
        EXPECT_EQ(*back, plain) << size << " bytes deciphered";

        // Damage the last block (its padding after deciphering): both refuse, or both read
        // the same bytes.
        for (unsigned char flip : {0x01, 0x80, 0xFF}) {
            // A fresh copy keeps the flips from adding up. Size 0 has a last byte here too, as
            // padding makes it one block.
            Bytes damaged = *evp;
            damaged[damaged.size() - 1] ^= flip;
            const auto a = EvpCipher(false, damaged.data(), damaged.size());
            const auto b = BlockCipher(false, damaged.data(), damaged.size());
            // Garbled padding can still look valid by chance, so the test asks for the same
            // outcome from both, not for a refusal.
            EXPECT_EQ(a.has_value(), b.has_value()) << size << " bytes, flip " << int{flip};
            if (a && b) {
                EXPECT_EQ(*a, *b) << size << " bytes, flip " << int{flip};
            }
        }
    }
    const Bytes partial(20, 7);
    EXPECT_FALSE(BlockCipher(false, partial.data(), partial.size())) << "not whole blocks";
    // Enciphering zero bytes works, but cipher text holds at least one block, so length 0 is
    // refused in this direction.
    EXPECT_FALSE(BlockCipher(false, partial.data(), 0)) << "nothing to decipher";
}
