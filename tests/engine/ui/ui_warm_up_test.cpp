// The first frame laid out and drawn beside the window's opening: what the player then sees is
// what a first frame drawn from nothing shows, whether the window came out at the size the
// warm-up expected or not.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/atlas.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_sprites.hpp"
#include "engine/ui/ui_system.hpp"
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

namespace {

// Counts its wakings: a tree prepared ahead must not have woken.
class WakeCounter : public engine::Component {
public:
    void Awake() override { ++wakes; }
    static inline int wakes = 0;
};

}  // namespace

// A tree that is to show later (an unseen copy of a popup) prepared a few graphics at a time:
// none of its components wakes, and once it is prepared, drawing it as it shows puts nothing
// new into the atlas, its switched-off parts included.
TEST_F(UiWarmUpTest, APreparedTreeDrawsNothingNewWhenItShows) {
    Forget();
    engine::Input::SetScreenSize({1080, 1920});
    auto* canvas = MakeCanvas();
    engine::GameObject* root = nullptr;
    {
        engine::BuildScope scope;
        root = engine::GameObject::Create("Later");
        root->transform().SetParent(&canvas->transform(), false);
        root->AddComponent<engine::RectTransform>()->Stretch();
        root->AddComponent<WakeCounter>();
        auto* icon = MakeImage(root, {0.5f, 0.5f}, {0, 300}, {200, 200}, {1, 1, 1, 1});
        icon->SetSprite("Sprites/UI/Icons/home");
        auto* mark = MakeImage(root, {0.5f, 0.5f}, {0, 0}, {150, 150}, {1, 1, 1, 1}, "Mark");
        mark->SetSprite("Sprites/UI/Icons/sound");
        mark->gameObject().SetActive(false);  // switched on as it shows
        auto* go = engine::GameObject::Create("Label");
        go->transform().SetParent(&root->transform(), false);
        go->AddComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, {0, -300}, {900, 160});
        auto* label = go->AddComponent<engine::Text>();
        label->fontSize = 90;
        label->SetText("Later, QZX");
        root->SetActive(false);
    }
    WakeCounter::wakes = 0;

    // One graphic a call: it goes on where the last call stopped.
    size_t next = 0;
    int calls = 0;
    bool done = false;
    while (!done && calls < 10) {
        bool first = true;
        done = engine::UiSystem::Prepare(*root, next,
                                         [&first] { return std::exchange(first, false); });
        ++calls;
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(calls, 3) << "three graphics, one a call";
    EXPECT_EQ(next, 3u);
    EXPECT_EQ(WakeCounter::wakes, 0) << "nothing of the unseen tree woke";
    ASSERT_FALSE(engine::UiAtlas::pages().empty());

    const size_t pages = engine::UiAtlas::pages().size();
    for (const auto& page : engine::UiAtlas::pages()) page->ClearChangedRows();
    root->SetActive(true);
    root->transform().GetChild(1)->gameObject().SetActive(true);
    EXPECT_EQ(WakeCounter::wakes, 1) << "it wakes as it shows";
    engine::UiDrawList list;
    engine::UiSystem::BuildDrawList(list);
    EXPECT_FALSE(list.batches.empty());
    EXPECT_EQ(engine::UiAtlas::pages().size(), pages);
    for (const auto& page : engine::UiAtlas::pages()) {
        EXPECT_EQ(page->changedRowEnd(), page->changedFirstRow()) << "drawn into as it showed";
    }
}
