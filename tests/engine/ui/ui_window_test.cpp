// The UI as a player sees it, in a real window: elements where their anchors put them on
// windows of four shapes, the bars of a landscape window, labels drawn in their tags' colours
// and sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_sprites.hpp"
#include "support/ui_fixture.hpp"

using engine::Color;
using engine::Vec2;
using namespace ui_test;

namespace {

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kYellow{1, 1, 0, 1},
    kBlack{0, 0, 0, 1}, kWhite{1, 1, 1, 1};

class UiWindowTest : public WindowTest {};

TEST_F(UiWindowTest, CornersStayInTheirCornersOnEveryWindowShape) {
    struct Shape {
        const char* name;
        int w, h;
        float viewX, viewW;  // where the game's column lies
    };
    const Shape shapes[] = {
        {"phone 9:16", 270, 480, 0, 270},
        {"tall phone 9:19.5", 240, 520, 0, 240},
        {"square", 400, 400, 87, 225},
        {"landscape", 640, 360, 218, 203},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        if (!OpenWindow(s.w, s.h)) GTEST_SKIP() << "no offscreen video here";
        auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
        cam->background = kWhite;
        auto* canvas = MakeCanvas();
        // 200-unit squares in the four corners, 20 units in from each edge.
        MakeImage(canvas, {0, 1}, {120, -120}, {200, 200}, kRed);
        MakeImage(canvas, {1, 1}, {-120, -120}, {200, 200}, kGreen);
        MakeImage(canvas, {0, 0}, {120, 120}, {200, 200}, kBlue);
        MakeImage(canvas, {1, 0}, {-120, 120}, {200, 200}, kYellow);
        ASSERT_TRUE(Capture());
        float k = s.viewW / 1080.0f;  // pixels per canvas unit
        float left = s.viewX + 120 * k, right = s.viewX + s.viewW - 120 * k;
        float top = 120 * k, bottom = s.h - 120 * k;
        EXPECT_TRUE(Near(PixelAt(left, top), kRed));
        EXPECT_TRUE(Near(PixelAt(right, top), kGreen));
        EXPECT_TRUE(Near(PixelAt(left, bottom), kBlue));
        EXPECT_TRUE(Near(PixelAt(right, bottom), kYellow));
        // Between the squares the camera's background shows.
        EXPECT_TRUE(Near(PixelAt(s.viewX + s.viewW / 2, s.h / 2.0f), kWhite));
        if (s.viewX > 0) {  // bars left and right of the game's column
            EXPECT_TRUE(Near(PixelAt(s.viewX / 2, s.h / 2.0f), kBlack));
            EXPECT_TRUE(Near(PixelAt(s.w - s.viewX / 2, s.h / 2.0f), kBlack));
        }
        engine::Engine::Shutdown();
    }
}

// The bounding box of pixels close to `color`, within [x0, x1).
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int height() const { return y1 >= y0 ? y1 - y0 + 1 : 0; }
    int width() const { return x1 >= x0 ? x1 - x0 + 1 : 0; }
};

TEST_F(UiWindowTest, LabelTagsDrawInTheirColourAndSize) {
    if (!OpenWindow(540, 960)) GTEST_SKIP() << "no offscreen video here";
    auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
    cam->background = kBlack;
    auto* canvas = MakeCanvas();
    auto* go = engine::GameObject::Create("Label");
    go->transform().SetParent(&canvas->transform(), false);
    go->AddComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, {1000, 600});
    auto* label = go->AddComponent<engine::Text>();
    label->fontSize = 60;
    label->color = kWhite;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->SetText("<color=#FF0000>HH</color>HH<size=180><color=#00FF00>HH</color></size>");
    ASSERT_TRUE(Capture());
    Box red, green, white;
    for (int y = 0; y < _picture->height(); ++y) {
        for (int x = 0; x < _picture->width(); ++x) {
            Color c = PixelAt(x, y);
            Box* b = Near(c, kRed, 0.2f)     ? &red
                     : Near(c, kGreen, 0.2f) ? &green
                     : Near(c, kWhite, 0.2f) ? &white
                                             : nullptr;
            if (!b) continue;
            b->x0 = std::min(b->x0, x);
            b->x1 = std::max(b->x1, x);
            b->y0 = std::min(b->y0, y);
            b->y1 = std::max(b->y1, y);
        }
    }
    ASSERT_GT(red.height(), 0) << "no red text drawn";
    ASSERT_GT(white.height(), 0) << "no text in the label's colour drawn";
    ASSERT_GT(green.height(), 0) << "no green text drawn";
    // In the order written, on one baseline.
    EXPECT_LT(red.x1, white.x0);
    EXPECT_LT(white.x1, green.x0);
    EXPECT_NEAR(red.y1, green.y1, 3);
    // A capital H of 60 units is about 0.72 of that tall, at half a pixel a unit: ~21 px.
    EXPECT_NEAR(red.height(), white.height(), 2);
    EXPECT_NEAR(green.height() / static_cast<float>(red.height()), 3.0f, 0.3f);
}

}  // namespace

namespace {

// A UI picture too big for the atlas is drawn from a texture of its own and gives its pixels
// up once that is made; touches still go by its alpha (a round picture's corners take none),
// before and after it is drawn.
TEST_F(UiWindowTest, ABigPictureGivesUpItsPixelsOnceDrawnAndTakesTouchesByItsAlpha) {
    if (!OpenWindow(540, 960)) GTEST_SKIP() << "no offscreen video here";
    engine::UiSprites::Clear();
    auto* canvas = MakeCanvas();
    auto* globe = MakeImage(canvas, {0.5f, 0.5f}, {0, 0}, {1200, 1200}, kWhite);
    globe->SetSprite("Sprites/UI/Globe/globe");
    globe->alphaHitTestMinimumThreshold = 0.5f;
    const engine::Rect rect = globe->rectTransform().rect();
    auto touches = [&] {
        return std::pair{globe->HitTest(rect.center(), rect),
                         globe->HitTest({rect.x + 5.0f, rect.y + 5.0f}, rect)};
    };
    EXPECT_EQ(touches(), std::pair(true, false)) << "centre, corner; not drawn yet";
    ASSERT_TRUE(Capture());
    const Color drawn = PixelAt(270, 480);  // the window's middle, the globe's
    EXPECT_GT(drawn.b, 0.5f) << "the globe's sea";
    const int side = static_cast<int>(std::lround(1200.0f * engine::Canvas::scaleFactor()));
    const auto sprite = engine::UiSprites::Get("Sprites/UI/Globe/globe", side, side);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->picture, nullptr) << "drawn alone";
    EXPECT_FALSE(sprite->picture->hasPixels());
    EXPECT_EQ(touches(), std::pair(true, false)) << "centre, corner; drawn";
    ASSERT_TRUE(Capture());
    EXPECT_EQ(PixelAt(270, 480), drawn) << "drawn from its texture frame after frame";
    engine::UiSprites::Clear();
}

}  // namespace
