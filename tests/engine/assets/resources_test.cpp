#include <SDL.h>
#include <unistd.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/resources.hpp"
#include "engine/core/log.hpp"

namespace {

namespace fs = std::filesystem;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        _saved = engine::Resources::roots();
        _root = fs::temp_directory_path() / ("nightshift-res-" + std::to_string(::getpid()));
        fs::remove_all(_root);
        fs::create_directories(_root / "MapConfig");
        fs::create_directories(_root / "Config");
        Write("MapConfig/a.txt", "first");
        Write("MapConfig/b.txt", "second");
        Write("MapConfig/notes.md", "not a text resource");
        Write("Config/Rank.json", "{}");
        engine::Resources::SetRoots({_root});
    }
    void TearDown() override {
        engine::Resources::SetRoots(_saved);
        fs::remove_all(_root);
    }
    void Write(const std::string& path, const std::string& text) {
        std::ofstream(_root / path, std::ios::binary) << text;
    }
    fs::path _root;
    std::vector<fs::path> _saved;
};

TEST_F(ResourcesTest, TextByPathWithoutExtension) {
    EXPECT_EQ(engine::Resources::LoadText("MapConfig/a").value_or(""), "first");
    EXPECT_EQ(engine::Resources::LoadText("Config/Rank").value_or(""), "{}");
    EXPECT_FALSE(engine::Resources::LoadText("MapConfig/zzz").has_value());
}

TEST_F(ResourcesTest, CountsTextResourcesOfAFolder) {
    EXPECT_EQ(engine::Resources::CountText("MapConfig"), 2);
    EXPECT_EQ(engine::Resources::CountText("Nowhere"), 0);
}

TEST_F(ResourcesTest, LoadThenWait) {
    auto found = engine::Resources::LoadTextAsync("MapConfig/b");
    EXPECT_TRUE(found->isDone());
    EXPECT_EQ(found->asset(), "second");
    auto missing = engine::Resources::LoadTextAsync("MapConfig/missing");
    EXPECT_FALSE(missing->isDone()) << "a missing resource never becomes ready";
    auto picture = engine::Resources::LoadPictureAsync("Maps/missing");
    EXPECT_FALSE(picture->isDone());
}

TEST_F(ResourcesTest, PathsStayInsideTheAssetFolders) {
    const std::pair<const char*, bool> cases[] = {
        {"Maps/level1", true},
        {"a", true},
        {"Maps/x..y", true},
        {"../x", false},
        {"Maps/../../x", false},
        {"..", false},
        {"/etc/passwd", false},
        {"~/x", false},
        {"C:/x", false},
        {"Maps\\..\\x", false},
        {"", false},
    };
    for (auto [path, safe] : cases) {
        EXPECT_EQ(engine::Resources::IsSafePath(path), safe) << path;
    }
    Write("../outside.txt", "secret");
    EXPECT_FALSE(engine::Resources::LoadText("../outside").has_value());
    fs::remove(_root.parent_path() / "outside.txt");
}

TEST(Picture, RowsCountFromTheBottom) {
    // 2 x 2: top row red, green; bottom row blue, black.
    std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0};
    engine::Picture p(2, 2, rgba);
    EXPECT_EQ(p.GetPixel(0, 1), (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(p.GetPixel(0, 0), (engine::Color{0, 0, 1, 1}));
    EXPECT_EQ(p.GetPixel(1, 0), (engine::Color{0, 0, 0, 0}));
    EXPECT_EQ(p.GetPixel(5, 0), (engine::Color{0, 0, 0, 0})) << "outside reads transparent black";
}

// A picture loaded smaller for a small view keeps its own size for the game's arithmetic, and
// its dark pixels at full resolution: a one-pixel gap a blur would hide still reads as it is.
// Its smaller pixels are the GPU's linear filtering of the whole (texel centres, edges clamped).
TEST(Picture, ShrunkForTheViewKeepsItsSizeAndItsDarkPixelsExactly) {
    // 6 x 4, grey rising 10 a column; column 0 is black.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            const auto v = static_cast<uint8_t>(10 * x);
            rgba.insert(rgba.end(), {v, v, v, 255});
        }
    }
    engine::Picture p(6, 4, rgba);
    p.ShrinkPixels(3, 2);
    EXPECT_EQ(p.width(), 6);
    EXPECT_EQ(p.height(), 4);
    ASSERT_EQ(p.texelWidth(), 3);
    ASSERT_EQ(p.texelHeight(), 2);
    // Each texel halfway between two columns: 0-10, 20-30, 40-50.
    const std::vector<uint8_t> row = {5, 5, 5, 255, 25, 25, 25, 255, 45, 45, 45, 255};
    std::vector<uint8_t> expected = row;
    expected.insert(expected.end(), row.begin(), row.end());
    EXPECT_EQ(p.rgbaTopDown(), expected);
    for (int y = 0; y < 4; ++y) {
        EXPECT_TRUE(p.IsDark(0, y)) << "row " << y;
        EXPECT_FALSE(p.IsDark(1, y)) << "row " << y;
    }
    EXPECT_TRUE(p.IsDark(6, 0)) << "outside";
    EXPECT_EQ(p.GetPixel(2, 1), (engine::Color{0, 0, 0, 0})) << "its own pixels are gone";
    EXPECT_TRUE(p.opaque());
    p.KeepOnlyDarkMask();
    EXPECT_TRUE(p.IsDark(0, 3));
    EXPECT_FALSE(p.IsDark(5, 3));

    // Not smaller, or nothing to shrink: left as it is.
    struct Case {
        int w, h;
    };
    for (const Case c : {Case{6, 4}, Case{7, 2}, Case{3, 5}, Case{0, 2}}) {
        engine::Picture same(6, 4, rgba);
        same.ShrinkPixels(c.w, c.h);
        EXPECT_EQ(same.texelWidth(), 6) << c.w << " x " << c.h;
        EXPECT_EQ(same.rgbaTopDown(), rgba) << c.w << " x " << c.h;
    }
}

// A maker that hands its rows over one at a time gets the very picture a whole one shrunk
// gives: the same texels, the same dark pixels, whatever the scale along either axis.
TEST(Picture, ShrunkARowAtATimeIsTheWholeShrunk) {
    constexpr int w = 30, h = 20;
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool wall = (x * 7 + y * 3) % 11 == 0;
            rgba.insert(rgba.end(), {uint8_t(wall ? 0 : (x * 37 + y * 11) % 256),
                                     uint8_t(wall ? 0 : (x * 5 + y * 53) % 256),
                                     uint8_t(wall ? 1 : 200 - x - y), 255});
        }
    }
    struct Case {
        int tw, th;
    };
    for (const Case c : {Case{18, 12}, Case{29, 7}, Case{30, 19}, Case{1, 1}}) {
        SCOPED_TRACE(std::to_string(c.tw) + " x " + std::to_string(c.th));
        engine::Picture whole(w, h, rgba);
        whole.ShrinkPixels(c.tw, c.th);
        engine::ShrinkingRows rows(w, h, c.tw, c.th);
        for (int y = 0; y < h; ++y) {
            EXPECT_EQ(rows.Take("early"), nullptr) << "handed over before its last row";
            rows.Add(rgba.data() + static_cast<size_t>(y) * w * 4);
        }
        const auto made = rows.Take("made");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->width(), w);
        EXPECT_EQ(made->texelWidth(), c.tw);
        EXPECT_EQ(made->texelHeight(), c.th);
        EXPECT_EQ(made->rgbaTopDown(), whole.rgbaTopDown());
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool wall = (x * 7 + (h - 1 - y) * 3) % 11 == 0;
                ASSERT_EQ(made->IsDark(x, y), wall) << x << ", " << y;
                ASSERT_EQ(whole.IsDark(x, y), wall) << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(engine::ShrinkingRows(w, h, w, h).Take("same size"), nullptr);
}

// A picture whose rows are made a band at a time has its dark mask and its see-through check
// made with each band: they must read as the picture's own would, whatever the bands.
TEST(Picture, ScannedABandAtATimeReadsAsItsOwnPixels) {
    constexpr int w = 13, h = 7;  // 91 pixels: the mask spans two words, the last one partly
    std::vector<uint8_t> opaque;
    for (int i = 0; i < w * h; ++i) {
        // Dark only when all three channels are under 0.01 (a byte of 2 is, 3 is not).
        const uint8_t r = i % 3 == 0 ? 0 : 2, g = i % 5 == 0 ? 3 : 1, b = i % 7 == 0 ? 200 : 2;
        opaque.insert(opaque.end(), {r, g, b, 255});
    }
    std::vector<uint8_t> seeThrough = opaque;
    seeThrough[static_cast<size_t>(w * h - 1) * 4 + 3] = 254;  // the very last pixel
    struct Case {
        const char* name;
        const std::vector<uint8_t>* rgba;
        std::vector<int> bandEnds;
    };
    for (const Case& c : {Case{"opaque, in one band", &opaque, {h}},
                          Case{"opaque, uneven bands", &opaque, {1, 1, 4, 6, 9}},
                          Case{"see-through at the end", &seeThrough, {3, 7}}}) {
        SCOPED_TRACE(c.name);
        const engine::Picture own(w, h, *c.rgba);
        engine::Picture scanned(w, h, *c.rgba);
        engine::RowScan scan(w, h);
        for (int end : c.bandEnds) {
            EXPECT_FALSE(engine::RowScan(scan).Into(scanned)) << "given before its last row";
            scan.ScanTo(c.rgba->data(), end);
        }
        ASSERT_TRUE(scan.Into(scanned));
        EXPECT_EQ(scanned.opaque(), own.opaque());
        // Read from the scan's mask (the picture keeps its pixels, but reads the mask it has).
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(scanned.IsDark(x, y), own.IsDark(x, y)) << x << ", " << y;
            }
        }
    }
    EXPECT_FALSE(engine::Picture(w, h, seeThrough).opaque()) << "the fixture is see-through";
}

uint32_t Crc32(const unsigned char* bytes, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The start of a PNG file whose header (with a correct checksum) declares `width` x `height`.
std::string PngHeader(uint32_t width, uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    unsigned char chunk[17] = {'I', 'H', 'D', 'R'};
    for (int i = 0; i < 4; ++i) {
        chunk[4 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
        chunk[8 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
    }
    chunk[12] = 8;  // bits a channel
    chunk[13] = 6;  // RGBA
    const uint32_t crc = Crc32(chunk, sizeof chunk);
    png += std::string("\0\0\0\x0d", 4);
    png.append(reinterpret_cast<const char*>(chunk), sizeof chunk);
    for (int i = 0; i < 4; ++i) png += static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

// A picture declaring more pixels than the game can use is refused from its header: decoding
// 30000 x 30000 would take gigabytes before the data turned out to be missing.
TEST(Picture, RefusesAnOversizedPictureFromItsHeader) {
    const auto file = std::filesystem::path(testing::TempDir()) /
                      ("oversized-" + std::to_string(getpid()) + ".png");
    struct Case {
        uint32_t width;
        uint32_t height;
    };
    for (const Case c : {Case{30000, 30000}, Case{8193, 16}, Case{16, 100000}, Case{0, 16}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::ofstream(file, std::ios::binary) << PngHeader(c.width, c.height);
        engine::LogCapture log;
        EXPECT_EQ(engine::DecodePictureFile(file), nullptr);
        EXPECT_TRUE(log.Contains("at most 8192 a side")) << "the log names the size";
    }
    std::filesystem::remove(file);
}

// Pictures are converted straight into their pixels where SDL allows it; the bytes must be the
// ones SDL's own surface conversion gives, for each kind a file can hold: a drawn picture (SVG),
// and made here a picture without alpha (PNG and BMP) and a paletted one (converted the general
// way).
TEST(Picture, DecodesToTheBytesOfSdlsConversion) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const fs::path& root : engine::Resources::roots()) {
        if (fs::exists(root / "Sprites/coin.svg")) files.push_back(root / "Sprites/coin.svg");
    }
    EXPECT_EQ(files.size(), 1u) << "the shipped picture is found";
    const fs::path dir = fs::path(testing::TempDir()) / ("decode-" + std::to_string(getpid()));
    fs::create_directories(dir);
    struct Made {
        Uint32 format;
        const char* name;
    };
    for (const Made m :
         {Made{SDL_PIXELFORMAT_INDEX8, "indexed.bmp"}, Made{SDL_PIXELFORMAT_RGB24, "rgb.bmp"},
          Made{SDL_PIXELFORMAT_RGB24, "rgb.png"}}) {
        SDL_Surface* made = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 8, m.format);
        ASSERT_NE(made, nullptr);
        if (made->format->palette) {
            SDL_Color colours[3] = {{10, 20, 30, 255}, {200, 100, 0, 255}, {1, 2, 3, 255}};
            SDL_SetPaletteColors(made->format->palette, colours, 0, 3);
        }
        SDL_LockSurface(made);
        auto* bytes = static_cast<uint8_t*>(made->pixels);
        for (int i = 0; i < made->pitch * made->h; ++i) bytes[i] = static_cast<uint8_t>(i * 37 % 3);
        SDL_UnlockSurface(made);
        files.push_back(dir / m.name);
        const std::string path = files.back().string();
        ASSERT_EQ(files.back().extension() == ".png" ? IMG_SavePNG(made, path.c_str())
                                                     : SDL_SaveBMP(made, path.c_str()),
                  0);
        SDL_FreeSurface(made);
    }
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        auto picture = engine::DecodePictureFile(file);
        ASSERT_NE(picture, nullptr);
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        ASSERT_NE(loaded, nullptr);
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(rgba, nullptr);
        ASSERT_EQ(picture->width(), rgba->w);
        ASSERT_EQ(picture->height(), rgba->h);
        std::vector<uint8_t> expected;
        for (int y = 0; y < rgba->h; ++y) {
            const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
            expected.insert(expected.end(), row, row + rgba->w * 4);
        }
        SDL_FreeSurface(rgba);
        EXPECT_TRUE(picture->rgbaTopDown() == expected);
    }
    fs::remove_all(dir);
}

}  // namespace
