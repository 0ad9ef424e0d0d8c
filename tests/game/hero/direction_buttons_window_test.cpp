// The direction buttons drawn in a real window over what lies under them (a coin, a bend of a
// route): at rest it shows through the button, the arrow still reads, and a finger on the
// button fills it in.
#include <gtest/gtest.h>

#include "common/palette.hpp"
#include "scenes/hud_controls.hpp"
#include "support/ui_fixture.hpp"

namespace {

using engine::Vec2;

class DirectionButtonsInAWindow : public WindowTest, public ::testing::WithParamInterface<int> {
protected:
    // A canvas filled with gold (a coin's colour) under the level's direction buttons.
    engine::RectTransform* Open() {
        const int w = GetParam();
        if (!OpenWindow(w, w * 16 / 9)) return nullptr;
        engine::GameObject* canvas = ui_test::MakeCanvas();
        auto* floor = ui_test::MakeImage(canvas, {0.5f, 0.5f}, {0, 0}, {1080, 1920}, Palette::Gold);
        floor->raycastTarget = false;
        auto controls = BuildMoveControls(*canvas);
        controls[1]->SetActive(true);
        for (engine::Transform* t : controls[1]->transform().children()) {
            if (t->gameObject().name() == "BtnRight")
                return t->gameObject().GetComponent<engine::RectTransform>();
        }
        return nullptr;
    }
    // Window pixels of a point of the button's picture (200 x 200, origin top-left).
    static Vec2 At(engine::RectTransform* button, Vec2 picture) {
        return button->LocalToScreen().Apply({picture.x - 100.0f, 100.0f - picture.y});
    }
    static float Distance(engine::Color a, engine::Color b) {
        return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
    }
};

TEST_P(DirectionButtonsInAWindow, AtRestWhatIsUnderShowsThroughAndAPressFillsTheButtonIn) {
    engine::RectTransform* button = Open();
    if (!button) GTEST_SKIP() << "no offscreen video here";
    const Vec2 disc = At(button, {55, 100});    // inside the disc, clear of the rim and arrow
    const Vec2 arrow = At(button, {128, 100});  // the arrow's tip
    const Vec2 outside = At(button, {4, 4});    // the square's corner, outside the disc
    ASSERT_TRUE(Capture());
    const engine::Color gold = PixelAt(outside.x, outside.y);
    EXPECT_TRUE(Near(gold, Palette::Gold)) << "nothing is drawn off the disc";
    const engine::Color rest = PixelAt(disc.x, disc.y);
    EXPECT_LT(Distance(rest, gold), 0.25f) << "the coin under a button at rest shows through";
    EXPECT_GT(PixelAt(arrow.x, arrow.y).b - rest.b, 0.15f) << "the arrow reads over it";

    const Vec2 centre = button->ScreenPosition();
    ui_test::Down(centre, 1);
    ASSERT_TRUE(Capture());
    const engine::Color held = PixelAt(disc.x, disc.y);
    EXPECT_GT(Distance(held, gold), Distance(rest, gold) + 0.15f) << "a held button fills in";
    ui_test::Up(centre, 1);
    ASSERT_TRUE(Capture());
    EXPECT_LT(Distance(PixelAt(disc.x, disc.y), rest), 0.02f) << "let go, it is at rest again";
}

INSTANTIATE_TEST_SUITE_P(WindowWidths, DirectionButtonsInAWindow, ::testing::Values(540, 1080),
                         [](const auto& info) { return std::to_string(info.param); });

}  // namespace
