// PNG files written for screen captures: compressed in bands side by side, the rows of every
// band must come back exactly, whatever the size, the byte order, the band count and whether
// the picture is opaque (written without its alpha) or not.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/assets/picture.hpp"
#include "engine/assets/png_writer.hpp"
#include "engine/assets/resources.hpp"

namespace {

namespace fs = std::filesystem;

class PngWriterTest : public testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() / ("nightshift-png-" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }
    fs::path _dir;
};

// Pixels with runs, edges and noise, as a screen has them; alpha 255 or varying.
std::vector<uint8_t> Pixels(int width, int height, bool opaque) {
    std::vector<uint8_t> p(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            uint8_t* px = &p[(static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4];
            const bool flat = (x / 8 + y / 8) % 2 == 0;
            px[0] = flat ? 40 : static_cast<uint8_t>(seed >> 24);
            px[1] = static_cast<uint8_t>(x * 3 + y);
            px[2] = static_cast<uint8_t>(y * 7);
            px[3] = opaque ? 255 : static_cast<uint8_t>(seed >> 16);
        }
    }
    return p;
}

uint32_t U32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// What a strict reader checks and SDL_image lets pass: the signature, every chunk's CRC, the
// IDAT chunks' one zlib stream with its checksum, inflating to exactly the filtered rows.
// Returns "" or what is wrong.
std::string StrictCheck(const fs::path& file, int width, int height, int channels) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), {});
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (d.size() < 8 || std::memcmp(d.data(), kSignature, 8) != 0) return "no PNG signature";
    std::vector<uint8_t> stream;
    std::string last;
    for (size_t at = 8; at < d.size();) {
        if (at + 12 > d.size()) return "a chunk is cut short";
        const uint32_t length = U32(&d[at]);
        if (at + 12 + length > d.size()) return "a chunk is cut short";
        last.assign(reinterpret_cast<const char*>(&d[at + 4]), 4);
        const uLong crc = crc32(0, &d[at + 4], 4 + length);
        if (crc != U32(&d[at + 8 + length])) return "the CRC of " + last + " is wrong";
        if (last == "IHDR" && (U32(&d[at + 8]) != static_cast<uint32_t>(width) ||
                               U32(&d[at + 12]) != static_cast<uint32_t>(height) ||
                               d[at + 17] != (channels == 3 ? 2 : 6))) {
            return "the header is wrong";
        }
        if (last == "IDAT") stream.insert(stream.end(), &d[at + 8], &d[at + 8 + length]);
        at += 12 + length;
    }
    if (last != "IEND") return "no IEND at the end";
    const size_t rows = static_cast<size_t>(height) * (static_cast<size_t>(width) * channels + 1);
    std::vector<uint8_t> raw(rows + 1);
    uLongf size = static_cast<uLongf>(raw.size());
    const int status = uncompress(raw.data(), &size, stream.data(), static_cast<uLong>(stream.size()));
    if (status != Z_OK) return "the image data does not inflate (zlib " + std::to_string(status) + ")";
    if (size != rows) return "the image data inflates to " + std::to_string(size) + " bytes";
    return {};
}

TEST_F(PngWriterTest, EveryBandsRowsComeBackExactly) {
    struct Case {
        int width, height, bands;
        engine::PixelOrder order;
        bool opaque;
    };
    using O = engine::PixelOrder;
    const Case cases[] = {
        {1, 1, 0, O::RGBA, true},        // the smallest picture
        {5, 3, 8, O::BGRA, false},       // fewer rows than a band wants: one band
        {33, 200, 3, O::RGBA, false},    // bands of unequal rows
        {33, 200, 3, O::BGRA, true},     // swapped and without alpha
        {1080, 130, 0, O::BGRA, true},   // a screen's width, two bands
        {17, 1000, 8, O::RGBA, true},    // the most bands
        {17, 1000, 1, O::BGRA, false},   // one thread
        {2000, 70, 0, O::RGBA, false},   // rows longer than a compression chunk
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.bands
                                        << " bands, " << (c.order == O::BGRA ? "BGRA" : "RGBA")
                                        << (c.opaque ? ", opaque" : ""));
        const std::vector<uint8_t> pixels = Pixels(c.width, c.height, c.opaque);
        const fs::path file = _dir / "picture.png";
        std::string error;
        engine::PngWriteTimes times;
        ASSERT_TRUE(engine::WritePngFile(file, c.width, c.height, pixels, error, c.order, c.bands,
                                         &times))
            << error;
        EXPECT_FALSE(fs::exists(_dir / "picture.png.part"));
        EXPECT_EQ(StrictCheck(file, c.width, c.height, c.opaque ? 3 : 4), "");
        auto picture = engine::DecodePictureFile(file);
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->width(), c.width);
        ASSERT_EQ(picture->height(), c.height);
        const std::vector<uint8_t>& back = picture->rgbaTopDown();
        ASSERT_EQ(back.size(), pixels.size());
        int wrong = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            const bool bgra = c.order == O::BGRA;
            const uint8_t want[4] = {pixels[i + (bgra ? 2 : 0)], pixels[i + 1],
                                     pixels[i + (bgra ? 0 : 2)], pixels[i + 3]};
            if (std::memcmp(want, &back[i], 4) != 0 && ++wrong <= 3) {
                ADD_FAILURE() << "pixel " << i / 4 << " (row " << i / 4 / c.width << ")";
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(PngWriterTest, PixelsThatDoNotMatchTheSizeAreRefused) {
    std::string error;
    EXPECT_FALSE(engine::WritePngFile(_dir / "p.png", 4, 4, std::vector<uint8_t>(4 * 4 * 4 - 1),
                                      error));
    EXPECT_NE(error.find("do not match"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(_dir / "p.png"));
}

}  // namespace
