// The UI atlas packs glyphs and small pictures into pages wider than they are tall: a region's
// texture coordinates must name exactly its own pixels on its page, along each axis by that
// axis's length, or every glyph would be drawn from its neighbour's rows.
#include "engine/ui/atlas.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/font.hpp"
#include "engine/ui/ui_sprites.hpp"

namespace {

using engine::AtlasRegion;
using engine::UiAtlas;

class AtlasTest : public ::testing::Test {
protected:
    // Glyphs and UI pictures point into the pages: they go with them.
    static void Forget() {
        engine::Font::ClearAll();
        engine::UiSprites::Clear();
        UiAtlas::Clear();
    }
    void SetUp() override { Forget(); }
    void TearDown() override { Forget(); }

    // A w x h picture whose every pixel is `value` in all four channels.
    static AtlasRegion AddFilled(int w, int h, uint8_t value) {
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, value);
        return UiAtlas::Add(w, h, rgba.data(), w * 4);
    }
};

TEST_F(AtlasTest, RegionCoordinatesNameItsPixelsOnThePage) {
    AddFilled(30, 20, 7);  // something before it, so the region is not at the corner
    const AtlasRegion r = AddFilled(40, 60, 200);
    ASSERT_NE(r.page, nullptr);
    const float pageW = static_cast<float>(r.page->width());
    const float pageH = static_cast<float>(r.page->height());
    EXPECT_FLOAT_EQ(r.uv0.x * pageW, static_cast<float>(r.x));
    EXPECT_FLOAT_EQ(r.uv0.y * pageH, static_cast<float>(r.y));
    EXPECT_FLOAT_EQ(r.uv1.x * pageW, static_cast<float>(r.x + 40));
    EXPECT_FLOAT_EQ(r.uv1.y * pageH, static_cast<float>(r.y + 60));
    // The pixels are where the coordinates say, and the padding around them is left clear.
    const auto& px = r.page->rgbaTopDown();
    auto at = [&](int x, int y) { return px[(static_cast<size_t>(y) * r.page->width() + x) * 4]; };
    EXPECT_EQ(at(r.x, r.y), 200);
    EXPECT_EQ(at(r.x + 39, r.y + 59), 200);
    EXPECT_EQ(at(r.x + 40, r.y + 59), 0);
    EXPECT_EQ(at(r.x + 39, r.y + 60), 0);
}

TEST_F(AtlasTest, FullPageStartsAnotherAndOversizedPicturesGetNoRegion) {
    // Shelves of pictures half a page tall: the third shelf no longer fits the first page.
    const int tall = UiAtlas::kPageHeight / 2 - 2;
    const int wide = UiAtlas::kPageWidth - 4;
    const AtlasRegion a = AddFilled(wide, tall, 1);
    const AtlasRegion b = AddFilled(wide, tall, 2);
    const AtlasRegion c = AddFilled(wide, tall, 3);
    ASSERT_NE(a.page, nullptr);
    EXPECT_EQ(b.page, a.page);
    ASSERT_NE(c.page, nullptr);
    EXPECT_NE(c.page, a.page);
    EXPECT_EQ(UiAtlas::pages().size(), 2u);
    EXPECT_FLOAT_EQ(c.uv0.y * static_cast<float>(c.page->height()), static_cast<float>(c.y));
    EXPECT_LT(c.y, tall) << "the new page is filled from its top";

    struct Case {
        int w, h;
    };
    for (const Case& k : {Case{UiAtlas::kPageWidth, 8}, Case{8, UiAtlas::kPageHeight},
                          Case{UiAtlas::kPageWidth + 10, UiAtlas::kPageHeight + 10}}) {
        EXPECT_EQ(AddFilled(k.w, k.h, 9).page, nullptr) << k.w << " x " << k.h;
    }
    EXPECT_EQ(UiAtlas::pages().size(), 2u) << "a refused picture opens no page";
}

}  // namespace
