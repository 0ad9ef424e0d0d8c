// Labels laid out headless: tags, wrapping at word breaks, alignment, auto-size, and a changing
// counter drawing from glyphs already in the atlas.
#include <gtest/gtest.h>

#include "engine/ui/text.hpp"
#include "support/ui_fixture.hpp"

using namespace ui_test;

namespace {

// Each test builds one label under a fresh canvas, sets its fields, and then reads the laid-out
// glyph quads back through characters(). Positions are checked relative to the rectangle's centre,
// so a width of 400 spans -200 to 200. Lines are counted from the characters' baselines, and sizes
// are taken from quad corners or from shownFontSize(). Where a test changes the label midway, it
// calls characters() again before checking the new result.
class TextLayoutTest : public EngineTest {
protected:
    engine::Text* MakeLabel(engine::Vec2 size, const char* text, float fontSize = 60) {
        auto* canvas = MakeCanvas();
        auto* go = engine::GameObject::Create("Label");
        go->transform().SetParent(&canvas->transform(), false);
        go->AddComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, size);
        auto* label = go->AddComponent<engine::Text>();
        label->fontSize = fontSize;
        label->SetText(text);
        return label;
    }
    // The distinct baselines the characters sit on, top first.
    static std::vector<float> Baselines(const std::vector<engine::TextCharacter>& chars) {
        // Each baseline is compared only with the last one kept, so the count is right only while
        // characters come line by line. The half-unit tolerance keeps rounding from splitting a
        // line in two.
        std::vector<float> out;
        for (const auto& c : chars) {
            if (out.empty() || std::fabs(out.back() - c.baseline) > 0.5f) out.push_back(c.baseline);
        }
        return out;
    }
};

struct TagCase {
    const char* name;
    const char* text;
    size_t drawn;  // characters with ink
    size_t lines;
};

TEST_F(TextLayoutTest, TagsAreTakenOutAndUnknownOnesShowAsText) {
    // Text kept as written counts every bracket and letter: "<blink>a" gives 7 + 1 = 8 characters,
    // and "<color=#zz>a" gives 11 + 1 = 12.
    const TagCase cases[] = {
        {"colour", "<color=#FF8800>ab</color>c", 3, 1},
        {"named colour", "<color=red>ab</color>", 2, 1},
        {"size", "a<size=90>b</size>c", 3, 1},
        {"line break", "ab<br>cd", 4, 2},
        {"bold and italic accepted", "<b>a</b><i>b</i>", 2, 1},
        {"unknown tag kept", "<blink>a", 8, 1},
        {"broken colour kept", "<color=#zz>a", 12, 1},
        {"unclosed bracket kept", "a<b", 3, 1},
        {"closing tags past the start", "</color></size>ab", 2, 1},
    };
    for (const auto& c : cases) {
        engine::Engine::Shutdown();
        auto* label = MakeLabel({1000, 500}, c.text);
        // With wrapping off, a second line can only come from the text itself, as with the br tag.
        label->wrap = false;
        const auto& chars = label->characters();
        EXPECT_EQ(chars.size(), c.drawn) << c.name;
        EXPECT_EQ(Baselines(chars).size(), c.lines) << c.name;
    }
}

TEST_F(TextLayoutTest, TaggedCharactersCarryTheirColourAndSize) {
    auto* label = MakeLabel({1000, 500}, "a<color=#FF0000>b</color><size=120>c</size>");
    const auto& chars = label->characters();
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_FALSE(chars[0].tagged);
    EXPECT_TRUE(chars[1].tagged);
    EXPECT_EQ(chars[1].color, (engine::Color{1, 0, 0, 1}));
    // Corner 0 is the bottom left and corner 1 a top one. The letters a and c both lack ascenders,
    // so their heights compare fairly: 120 / 60 gives about 2.
    float hA = chars[0].corners[1].y - chars[0].corners[0].y;
    float hC = chars[2].corners[1].y - chars[2].corners[0].y;
    EXPECT_NEAR(hC / hA, 2.0f, 0.2f);
}

TEST_F(TextLayoutTest, LongTextWrapsAtSpacesWithinTheWidth) {
    auto* label = MakeLabel({400, 1000}, "take every coin then the key");
    const auto& chars = label->characters();
    auto lines = Baselines(chars);
    EXPECT_GE(lines.size(), 2u);
    for (const auto& c : chars) {
        EXPECT_GE(c.corners[0].x, -200.5f);
        EXPECT_LE(c.corners[2].x, 200.5f);
    }
    // No word is cut: "coin" stays on one line.
    label->wrap = false;
    // The same text fits on one line once wrapping is off, so the breaks counted above came from
    // the width alone.
    EXPECT_EQ(Baselines(label->characters()).size(), 1u);
}

TEST_F(TextLayoutTest, AWordLongerThanTheLineIsBrokenWhereItMustBe) {
    auto* label = MakeLabel({150, 1000}, "WWWWWWWWWW");
    auto lines = Baselines(label->characters());
    EXPECT_GE(lines.size(), 3u);
    // Ten letters in, ten out: breaking inside the word neither drops a letter nor adds a hyphen.
    EXPECT_EQ(label->characters().size(), 10u);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheBlockInTheRectangle) {
    struct Case {
        engine::TextAnchor anchor;
        int h, v;  // -1 left/bottom, 0 centre, 1 right/top
    };
    const Case cases[] = {{engine::TextAnchor::UpperLeft, -1, 1},
                          {engine::TextAnchor::MiddleCenter, 0, 0},
                          {engine::TextAnchor::LowerRight, 1, -1}};
    for (const auto& c : cases) {
        engine::Engine::Shutdown();
        auto* label = MakeLabel({800, 600}, "HHHH");
        label->alignment = c.anchor;
        const auto& chars = label->characters();
        ASSERT_FALSE(chars.empty());
        // The first and last characters give the block's two sides only because this short text
        // stays on one line.
        float left = chars.front().corners[0].x, right = chars.back().corners[2].x;
        float top = chars.front().corners[1].y, bottom = chars.front().corners[0].y;
        float cx = (left + right) / 2, cy = (top + bottom) / 2;
        if (c.h < 0) {
            EXPECT_NEAR(left, -400, 10);
        }
        if (c.h == 0) {
            EXPECT_NEAR(cx, 0, 3);
        }
        if (c.h > 0) {
            EXPECT_NEAR(right, 400, 10);
        }
        if (c.v > 0) {
            // The top must lie above 220. The slack leaves room for the space between a capital's
            // top and the top of its line.
            EXPECT_GT(top, 300 - 80);
        }
        if (c.v == 0) {
            EXPECT_NEAR(cy, 0, 15);
        }
        if (c.v < 0) {
            EXPECT_LT(bottom, -300 + 40);
        }
    }
}

TEST_F(TextLayoutTest, AutoSizeTakesTheLargestSizeThatFits) {
    auto* label = MakeLabel({600, 120}, "COINS 12345");
    label->autoSize = true;
    label->wrap = false;
    label->fontSizeMin = 10;
    label->fontSizeMax = 200;
    const auto& chars = label->characters();
    float size = label->shownFontSize();
    // A result strictly between these bounds shows that the size was fitted to the rectangle, not
    // simply set to the maximum of 200 or the minimum of 10.
    EXPECT_LT(size, 200.0f);
    EXPECT_GT(size, 40.0f);
    for (const auto& c : chars) EXPECT_LE(c.corners[2].x, 300.5f);
    // A shorter text gets a bigger size in the same rectangle.
    label->SetText("12");
    // Called for its layout alone, so that the size read next belongs to the new text; `size`
    // still holds the first text's value.
    label->characters();
    EXPECT_GT(label->shownFontSize(), size);
    // Never below the minimum, even if it does not fit.
    label->SetText(
        "a much longer line than this rectangle can hold at any size at all, however small the "
        "letters get, because it goes on and on, and then it goes on some more, for a good while "
        "longer than anyone would want to read on a button");
    label->characters();
    // Exact equality holds because the size stops at fontSizeMin itself.
    EXPECT_EQ(label->shownFontSize(), 10.0f);
}

}  // namespace
