/*
 * Writes small SVG files into a temporary resource root and checks which pixel size the engine
 * reads from them and which it refuses. The same text goes through the header reader, the full
 * decoder and the UI sprite cache, so the three have to agree on size and limit. The fixture swaps
 * the global resource roots and empties the UI sprite cache around each test.
 */
#include "engine/assets/picture_header.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/ui_sprites.hpp"

namespace {

namespace fs = std::filesystem;

// The inner rect has a width and height of its own, 4 by 3; a reader that looked past the root
// element would return those where the root gives no size.
std::string Svg(const std::string& rootAttributes) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + rootAttributes +
           "><rect x=\"1\" width=\"4\" height=\"3\" fill=\"#fff\"/></svg>";
}

// Saves the global roots before replacing them and restores them in TearDown. The directory is
// emptied first as well, in case an earlier run with the same process id left files behind.
class SvgPicture : public testing::Test {
protected:
    void SetUp() override {
        _saved = engine::Resources::roots();
        _root = fs::path(testing::TempDir()) / ("nightshift-svg-" + std::to_string(getpid()));
        fs::remove_all(_root);
        fs::create_directories(_root / "Sprites");
        engine::Resources::SetRoots({_root});
        engine::UiSprites::Clear();
    }
    void TearDown() override {
        engine::UiSprites::Clear();
        engine::Resources::SetRoots(_saved);
        fs::remove_all(_root);
    }
    // The cases of a loop reuse the default name, so each call overwrites the last file. The
    // stream is closed on return, and the text is on disk for the reader.
    fs::path Write(const std::string& text, const std::string& name = "picture") {
        const fs::path file = _root / "Sprites" / (name + ".svg");
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    fs::path _root;
    std::vector<fs::path> _saved;
};

// The size an SVG is rendered at, read from its root element as SDL_image's renderer takes it,
// and the decoded picture agrees.
TEST_F(SvgPicture, SizeComesFromTheRootElementAsTheRendererTakesIt) {
    struct Case {
        const char* what;
        std::string text;
        int width;
        int height;
    };
    // Fractions round up after conversion to pixels: 2 cm is 2 / 2.54 * 96 = 75.6, so 76; 10 pt is
    // 10 * 96 / 72 = 13.3, so 14; 3 pc is 3 * 16 = 48.
    const Case cases[] = {
        {"pixels, rounded up", Svg(R"(width="10.5" height="20.2")"), 11, 21},
        {"physical units at 96 per inch", Svg(R"(width="1in" height="2cm")"), 96, 76},
        {"points, picas, millimetres", Svg(R"(width="10pt" height="3pc")"), 14, 48},
        {"the viewBox where no size is given", Svg(R"(viewBox="0 0 30.5 40")"), 31, 40},
        {"the viewBox for a relative or zero side",
         Svg(R"(width="50%" height="0" viewBox="0,0,64,32")"), 64, 32},
        {"exponents, single quotes, a comment before the root",
         "<?xml version=\"1.0\"?><!-- <svg width=\"1\"> -->" + Svg("width = '1e1' height='9px'"),
         10, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = Write(c.text);
        const auto header = engine::ReadPictureHeader(file);
        ASSERT_TRUE(header.has_value());
        EXPECT_TRUE(header->sized);
        EXPECT_EQ(header->width, c.width);
        EXPECT_EQ(header->height, c.height);
        EXPECT_EQ(engine::RefusedPictureSize(file), std::nullopt);
        const auto picture = engine::DecodePictureFile(file);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width(), c.width);
        EXPECT_EQ(picture->height(), c.height);
    }
}

// An SVG that would render larger than the game can use is refused before it is rendered
// (30000 x 30000 would take 3.6 GB), with a message naming the file; so is one whose size only
// rendering would tell.
TEST_F(SvgPicture, RefusesAnOversizedSvgBeforeRenderingIt) {
    struct Case {
        const char* what;
        std::string rootAttributes;
        const char* says;
    };
    // The limit of 8192 holds for each side, not for the area: 16 x 8193 is a small picture and
    // still refused. Units are converted before the check, so 100 in counts as 9600.
    const Case cases[] = {
        {"30000 x 30000", R"(width="30000" height="30000")", "is 30000 x 30000 pixels"},
        {"one side over", R"(width="16" height="8193")", "is 16 x 8193 pixels"},
        {"in inches", R"(width="100in" height="1in")", "is 9600 x 96 pixels"},
        {"from the viewBox", R"(viewBox="0 0 20000 10")", "is 20000 x 10 pixels"},
        {"a huge exponent", R"(width="1e300" height="10")", "at most 8192 a side"},
        {"a negative side", R"(width="-5" height="10")", "is -5 x 10 pixels"},
        {"no size at all", "", "gives no size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = Write(Svg(c.rootAttributes));
        // Made anew for each case, so a message from an earlier one can't satisfy the checks
        // below.
        engine::LogCapture log;
        EXPECT_EQ(engine::DecodePictureFile(file), nullptr);
        EXPECT_TRUE(log.Contains(c.says)) << "the log says why";
        EXPECT_TRUE(log.Contains(file.string())) << "the log names the file";
    }
}

// UI pictures are rendered at the size they are shown, or measured: an oversized one is refused
// there too, and measuring reads the size without rendering.
TEST_F(SvgPicture, UiPicturesRefuseOversizedSvgs) {
    Write(Svg(R"(width="30000" height="30000")"), "huge");
    Write(Svg(R"(width="24" height="16")"), "icon");
    engine::LogCapture log;
    EXPECT_EQ(engine::UiSprites::NominalSize("Sprites/huge").x, 0.0f);
    EXPECT_EQ(engine::UiSprites::Get("Sprites/huge", 0, 0), nullptr);
    // The icon itself is only 24 x 16; here the requested size is what breaks the limit, so the
    // check has to cover the drawn size as well as the file's own.
    EXPECT_EQ(engine::UiSprites::Get("Sprites/icon", 9000, 16), nullptr)
        << "drawn larger than the game can use";
    EXPECT_TRUE(log.Contains("is 30000 x 30000 pixels"));
    EXPECT_TRUE(log.Contains("would be drawn at 9000 x 16 pixels"));
    // A refused drawing size must not spoil the icon: measuring it afterwards still gives its own
    // size.
    const engine::Vec2 icon = engine::UiSprites::NominalSize("Sprites/icon");
    EXPECT_EQ(icon.x, 24.0f);
    EXPECT_EQ(icon.y, 16.0f);
}

}  // namespace
