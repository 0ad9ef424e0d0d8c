// The first frame laid out and drawn beside the window's opening: what the player then sees is
// what a first frame drawn from nothing shows, whether the window came out at the size the
// warm-up expected or not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/atlas.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_sprites.hpp"
#include "engine/ui/ui_warm_up.hpp"
#include "support/ui_fixture.hpp"

using engine::Vec2;
using namespace ui_test;

namespace {

class UiWarmUpTest : public WindowTest {
protected:
    // Nothing drawn yet: no picture, glyph or atlas page left by an earlier frame.
    static void Forget() {
        engine::Font::ClearAll();
        engine::UiSprites::Clear();
        engine::UiAtlas::Clear();
    }

    // A screen with what a first frame draws: flat colour, an SVG picture drawn at its shown
    // size, a sliced panel and a label.
    static void BuildScreen() {
        auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
        cam->background = {0.1f, 0.1f, 0.2f, 1.0f};
        auto* canvas = MakeCanvas();
        MakeImage(canvas, {0.5f, 1.0f}, {0, -150}, {900, 200}, {0.2f, 0.6f, 0.9f, 1});
        auto* icon = MakeImage(canvas, {0.5f, 0.5f}, {0, 200}, {400, 400}, {1, 1, 1, 1});
        icon->SetSprite("Sprites/UI/Icons/resume");
        icon->preserveAspect = true;
        auto* panel = MakeImage(canvas, {0.5f, 0.0f}, {0, 400}, {700, 200}, {1, 0.8f, 0.3f, 1});
        panel->SetSprite("Sprites/UI/panel");
        panel->type = engine::Image::Type::Sliced;
        panel->border = {40, 40, 40, 40};
        auto* go = engine::GameObject::Create("Label");
        go->transform().SetParent(&canvas->transform(), false);
        go->AddComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, {0, -200}, {1000, 200});
        auto* label = go->AddComponent<engine::Text>();
        label->fontSize = 80;
        label->alignment = engine::TextAnchor::MiddleCenter;
        label->SetText("Warm up 0123");
    }
};

TEST_F(UiWarmUpTest, TheFirstFrameLooksTheSameWithOrWithoutAWarmUp) {
    struct Case {
        const char* name;
        bool warm;
        Vec2 expected;
    };
    const Case cases[] = {
        {"drawn from nothing", false, {}},
        {"warmed up at the window's size", true, {540, 960}},
        {"warmed up at another size", true, {270, 480}},
    };
    std::vector<uint8_t> cold;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        BuildScreen();
        if (c.warm) {
            engine::UiWarmUp warm;
            warm.Start(c.expected, {});
            warm.Finish();
            // It drew: the label's glyphs and the flat colour are on an atlas page.
            EXPECT_FALSE(engine::UiAtlas::pages().empty());
        }
        if (!OpenWindow(540, 960)) GTEST_SKIP() << "no offscreen video here";
        ASSERT_TRUE(Capture());
        const std::vector<uint8_t>& pixels = _picture->rgbaTopDown();
        if (!c.warm) {
            cold = pixels;
        } else {
            ASSERT_EQ(pixels.size(), cold.size());
            EXPECT_TRUE(pixels == cold);
        }
        engine::Engine::Shutdown();
        engine::Backend::Uninstall();
    }
    Forget();
}

}  // namespace
