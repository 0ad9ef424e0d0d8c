/*
 * Holds the fallback ToChars and FromChars against std::to_chars and std::from_chars, case by
 * case. For writing, Text and StdText turn the same float into a string by the two ways and the
 * strings must match. For reading, the error code, the place where reading stopped and the value
 * must match. The last test joins the two halves of the fallback, reading back what it wrote.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/platform/charconv.hpp"

// The web build's float text conversion (fmt and strtof, where its libc++ has no
// floating-point to_chars/from_chars) must agree with the standard library's, which the
// desktop uses: preferences and guard routes read and write the same texts on both.
namespace {

using engine::charconv_fallback::FromChars;
using engine::charconv_fallback::ToChars;

std::string Text(float value) {
    // Nine digits tell any float from its neighbours, so the longest text is about 15 characters:
    // sign, digits, point and an exponent such as e-38.
    char buffer[32];
    const auto [end, ec] = ToChars(buffer, buffer + sizeof buffer, value);
    EXPECT_EQ(ec, std::errc{}) << value;
    return std::string(buffer, end);
}

std::string StdText(float value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

TEST(FloatText, WritesTheShortestFormAsTheStandardLibraryDoes) {
    const float cases[] = {0.0f,   -0.0f,       0.1f,        1.0f,       -2.5f,
                           1e-7f,  123456.7f,   1e10f,       3.4e38f,    1.17549435e-38f,
                           1e-45f, 0.30000001f, 16777216.0f, 7.0f / 3.0f};
    for (float value : cases) EXPECT_EQ(Text(value), StdText(value)) << value;
    // A sweep over every magnitude, both signs.
    for (uint32_t bits = 1; bits < 0x7f800000u; bits += 40503u) {
        for (uint32_t sign : {0u, 0x80000000u}) {
            const float value = std::bit_cast<float>(bits | sign);
            ASSERT_EQ(Text(value), StdText(value)) << std::hex << (bits | sign);
        }
    }
    EXPECT_EQ(Text(INFINITY), StdText(INFINITY));
    EXPECT_EQ(Text(-INFINITY), StdText(-INFINITY));
}

TEST(FloatText, ReportsATooSmallBuffer) {
    // "0.125" needs five characters and only three fit.
    char buffer[3];
    EXPECT_EQ(ToChars(buffer, buffer + sizeof buffer, 0.125f).ec, std::errc::value_too_large);
}

TEST(FloatText, ReadsAsTheStandardLibraryDoes) {
    // Several of these are texts strtof takes but from_chars does not: a leading plus or blank,
    // and the 0x prefix, where from_chars reads just the "0".
    const char* cases[] = {"0",
                           "-0",
                           "1.5",
                           "-2.25",
                           ".5",
                           "5.",
                           "1e3",
                           "1E-3",
                           "2.5e",
                           "3e+2",
                           "1.5x",
                           "12 ",
                           "",
                           "-",
                           "+1",
                           " 1",
                           "\t1",
                           "abc",
                           "0x10",
                           "-0x1p3",
                           "inf",
                           "-infinity",
                           "nan",
                           "1e39",
                           "1e-50",
                           "3.4028235e38",
                           "0.1000000000000000055511151231257827"};
    for (const char* text : cases) {
        const char* last = text + std::strlen(text);
        // Both start from the same odd value, so after a failed read such as "abc" the comparison
        // below also shows whether the output was left alone.
        float mine = 42.0f;
        float theirs = 42.0f;
        const auto a = FromChars(text, last, mine);
        const auto b = std::from_chars(text, last, theirs);
        EXPECT_EQ(a.ec, b.ec) << '"' << text << '"';
        // The stopping place matters where only a part is a number: "1.5x" and "2.5e" both end
        // after three characters, since an exponent without digits is not taken.
        EXPECT_EQ(a.ptr - text, b.ptr - text) << '"' << text << '"';
        // A NaN has many bit patterns, so only its being one is asked. Other values are compared
        // by bits, which tells -0 from 0 where == would not.
        if (std::isnan(theirs)) {
            EXPECT_TRUE(std::isnan(mine)) << '"' << text << '"';
        } else {
            EXPECT_EQ(std::bit_cast<uint32_t>(mine), std::bit_cast<uint32_t>(theirs))
                << '"' << text << '"' << " read as " << mine << ", not " << theirs;
        }
    }
}

TEST(FloatText, RoundTripsEveryWrittenValue) {
    // Takes 715 values from 1.0 up to about 1.0006. Floats there lie about 1.2e-7 apart, so a text
    // with too few digits could read back as a neighbour.
    for (uint32_t bits = 0x3f800000u; bits < 0x3f800000u + 5000u; bits += 7u) {
        const float value = std::bit_cast<float>(bits);
        const std::string text = Text(value);
        float back = 0.0f;
        FromChars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, value) << text;
    }
}

}  // namespace
