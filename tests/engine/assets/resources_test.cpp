#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/resources.hpp"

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

TEST(Picture, DecodesAShippedMapPicture) {
    auto picture = engine::Resources::LoadPicture("Maps/level0");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 900);
    EXPECT_EQ(picture->height(), 1600);
    EXPECT_EQ(picture->GetPixel(0, 0), (engine::Color{0, 0, 0, 1})) << "the outer wall is black";
    EXPECT_EQ(engine::Resources::LoadPicture("Maps/level0"), picture) << "loaded once, then kept";
}

}  // namespace
