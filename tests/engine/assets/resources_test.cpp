#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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
    const auto file = std::filesystem::path(testing::TempDir()) / "oversized.png";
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

}  // namespace
