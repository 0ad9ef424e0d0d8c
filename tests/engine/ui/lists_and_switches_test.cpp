// Lists laid out and scrolled by a finger, and on/off switches alone and in groups.
#include <gtest/gtest.h>

#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/ui/ui_system.hpp"
#include "support/ui_fixture.hpp"

using engine::Vec2;
using namespace ui_test;

namespace {

class ListsTest : public EngineTest {
protected:
    engine::GameObject* canvas = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        canvas = MakeCanvas();
    }
    // A 600 x 800 viewport at the canvas's centre with a vertical list of `rows` rows of 200.
    engine::ScrollRect* MakeList(int rows, engine::ScrollRect::MovementType type) {
        auto* view = MakeImage(canvas, {0.5f, 0.5f}, {0, 0}, {600, 800}, {0, 0, 0, 0}, "view");
        view->gameObject().AddComponent<engine::RectMask>();
        auto* scroll = view->gameObject().AddComponent<engine::ScrollRect>();
        scroll->movementType = type;
        auto* content = engine::GameObject::Create("content");
        content->transform().SetParent(&view->transform(), false);
        auto* rt = content->AddComponent<engine::RectTransform>();
        rt->anchorMin = {0, 1};
        rt->anchorMax = {1, 1};
        rt->pivot = {0.5f, 1};
        rt->sizeDelta = {0, 0};
        auto* list = content->AddComponent<engine::VerticalLayoutGroup>();
        list->fitContent = true;
        for (int i = 0; i < rows; ++i) {
            MakeImage(content, {0, 1}, {0, 0}, {100, 200}, {}, "row");
        }
        scroll->content = rt;
        return scroll;
    }
    static float ContentY(engine::ScrollRect* s) { return s->content->anchoredPosition().y; }
    // A finger drag of `dy` canvas units (up is positive) over `frames` frames, then lifted.
    void Drag(float dy, int frames, float fromY = 960) {
        Down(ToScreen({540, fromY}), 1);
        Step();
        for (int i = 1; i <= frames; ++i) {
            Move(ToScreen({540, fromY + dy * i / frames}), 1);
            Step();
        }
        Up(ToScreen({540, fromY + dy}), 1);
        Step();
    }
};

TEST_F(ListsTest, AVerticalListStacksItsRowsAndGrowsToHoldThem) {
    auto* scroll = MakeList(5, engine::ScrollRect::MovementType::Clamped);
    engine::UiSystem::RunLayout();
    EXPECT_FLOAT_EQ(scroll->content->rect().height, 1000.0f);
    auto* content = &scroll->content->gameObject();
    for (size_t i = 0; i < 5; ++i) {
        auto* row =
            content->transform().GetChild(i)->gameObject().GetComponent<engine::RectTransform>();
        // Row i's top edge lies 200 * i below the content's top; rows span the list's width.
        Vec2 top = row->LocalToCanvas().Apply({0, row->rect().y + row->rect().height});
        EXPECT_NEAR(top.y, 960 + 400 - 200.0f * i, 0.01f) << "row " << i;
        EXPECT_FLOAT_EQ(row->rect().width, 600.0f);
    }
}

TEST_F(ListsTest, AGridFillsRowsOfItsColumnsCentredAcross) {
    auto* panel = MakeImage(canvas, {0.5f, 0.5f}, {0, 0}, {1000, 100}, {}, "panel");
    auto* grid = panel->gameObject().AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {200, 150};
    grid->spacing = {20, 30};
    grid->columns = 3;
    grid->fitContent = true;
    for (int i = 0; i < 7; ++i) MakeImage(&panel->gameObject(), {0, 1}, {0, 0}, {1, 1});
    engine::UiSystem::RunLayout();
    EXPECT_FLOAT_EQ(panel->rectTransform().rect().height, 3 * 150 + 2 * 30);
    auto corner = [&](size_t i) {
        auto* c =
            panel->transform().GetChild(i)->gameObject().GetComponent<engine::RectTransform>();
        return c->LocalToCanvas().Apply(c->rect().min());
    };
    // The block is 640 wide, centred in 1000: it starts 180 in from the panel's left (40).
    EXPECT_NEAR(corner(0).x, 40 + 180, 0.01f);
    EXPECT_NEAR(corner(2).x, 40 + 180 + 2 * 220, 0.01f);
    EXPECT_NEAR(corner(3).x, corner(0).x, 0.01f);
    EXPECT_NEAR(corner(0).y - corner(3).y, 180, 0.01f);
    EXPECT_NEAR(corner(6).x, corner(0).x, 0.01f);  // the seventh starts the third row
}

TEST_F(ListsTest, AClampedListScrollsWithTheFingerAndStopsAtItsEnds) {
    auto* scroll = MakeList(10, engine::ScrollRect::MovementType::Clamped);
    scroll->inertia = false;
    Step();
    EXPECT_FLOAT_EQ(ContentY(scroll), 0.0f);
    Drag(300, 10);  // up by 300: the list moves up with the finger
    EXPECT_NEAR(ContentY(scroll), 300.0f, 0.5f);
    Drag(-1000, 10);  // far past the top end
    EXPECT_NEAR(ContentY(scroll), 0.0f, 0.01f);
    Drag(5000, 10);  // far past the bottom end: 2000 of rows in an 800 view
    EXPECT_NEAR(ContentY(scroll), 1200.0f, 0.01f);
    EXPECT_NEAR(scroll->normalizedPosition().y, 1.0f, 1e-4f);
}

TEST_F(ListsTest, AFlungListGlidesOnSlowingDownAndATouchStopsIt) {
    auto* scroll = MakeList(30, engine::ScrollRect::MovementType::Clamped);
    Step();
    Drag(300, 5);  // a quick flick
    float released = ContentY(scroll);
    ASSERT_GT(scroll->velocity.y, 0.0f);
    Step(10);
    float glided = ContentY(scroll) - released;
    EXPECT_GT(glided, 10.0f);
    float v1 = scroll->velocity.y;
    Step(10);
    EXPECT_LT(scroll->velocity.y, v1);  // slowing down
    Down(ToScreen({540, 960}), 1);
    Step();
    float held = ContentY(scroll);
    Step(5);
    EXPECT_FLOAT_EQ(ContentY(scroll), held);
    Up(ToScreen({540, 960}), 1);
    Step();
}

TEST_F(ListsTest, AnElasticListPulledPastItsEndSpringsBack) {
    auto* scroll = MakeList(10, engine::ScrollRect::MovementType::Elastic);
    Step();
    Vec2 start = ToScreen({540, 960});
    Down(start, 1);
    Step();
    Move(ToScreen({540, 960 - 400}), 1);  // pulled down past the top end
    Step();
    float pulled = ContentY(scroll);
    EXPECT_LT(pulled, 0.0f);
    EXPECT_GT(pulled, -400.0f);  // it resists
    Up(ToScreen({540, 960 - 400}), 1);
    StepSeconds(1.0);
    EXPECT_NEAR(ContentY(scroll), 0.0f, 0.5f);
}

TEST_F(ListsTest, AButtonInAListDoesNotClickWhenTheFingerScrollsTheList) {
    auto* scroll = MakeList(10, engine::ScrollRect::MovementType::Clamped);
    int clicks = 0;
    auto* row = scroll->content->transform().GetChild(1);
    row->gameObject().AddComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
    Step();
    // Rows lie 200 apart from the view's top (1360): the second spans 1160 down to 960.
    Drag(-60, 6, 1060);  // a small scroll that starts on the second row
    EXPECT_EQ(clicks, 0);
    scroll->content->SetAnchoredPosition({0, 0});
    Vec2 at = ToScreen({540, 1060});  // a tap on that row
    Down(at, 1);
    Up(at, 1);
    Step();
    EXPECT_EQ(clicks, 1);
}

// A mouse wheel turns the list under the pointer a row a notch (the default step), with the
// drag's limits; over something else, or over a list held by a finger, it does nothing.
TEST_F(ListsTest, AWheelScrollsTheListUnderThePointerARowANotchAndStopsAtItsEnds) {
    for (auto type :
         {engine::ScrollRect::MovementType::Clamped, engine::ScrollRect::MovementType::Elastic}) {
        SCOPED_TRACE(type == engine::ScrollRect::MovementType::Clamped ? "clamped" : "elastic");
        TearDown();
        SetUp();
        auto* scroll = MakeList(10, type);  // 2000 of rows in an 800 view: 1200 of travel
        auto* row = scroll->content->transform().GetChild(1);
        int clicks = 0;
        row->gameObject().AddComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
        Step();
        const Vec2 over = ToScreen({540, 1060});  // on the second row, a button
        const float row180 = scroll->scrollSensitivity;
        struct Turn {
            Vec2 at;
            float notches;  // toward the player is negative: further down the list
            float expected;
        };
        const Turn turns[] = {
            {over, -1.0f, row180},                          // one notch down the list
            {over, -2.5f, row180 * 3.5f},                   // a touchpad gives fractions
            {over, 1.0f, row180 * 2.5f},                    // back up
            {ToScreen({540, 1700}), -3.0f, row180 * 2.5f},  // above the list: not it
            {over, -20.0f, 1200.0f},                        // far past the bottom end stops at it
            {over, 30.0f, 0.0f},                            // and past the top end at that
        };
        for (const Turn& t : turns) {
            engine::Input::QueueScroll(t.at, {0.0f, t.notches});
            Step();
            EXPECT_NEAR(ContentY(scroll), t.expected, 0.01f) << t.notches << " notches";
        }
        StepSeconds(0.5);  // nothing springs or glides after a wheel
        EXPECT_NEAR(ContentY(scroll), 0.0f, 0.01f);
        EXPECT_EQ(clicks, 0);

        // A finger holding the list keeps it where the finger has it.
        Down(ToScreen({540, 960}), 1);
        Step();
        Move(ToScreen({540, 1060}), 1);
        Step();
        const float held = ContentY(scroll);
        engine::Input::QueueScroll(over, {0.0f, -2.0f});
        Step();
        EXPECT_FLOAT_EQ(ContentY(scroll), held);
        Up(ToScreen({540, 1060}), 1);
        Step();
    }
}

TEST_F(ListsTest, AWheelTurnsAListThatOnlyGoesSideways) {
    auto* view = MakeImage(canvas, {0.5f, 0.5f}, {0, 0}, {600, 300}, {0, 0, 0, 0}, "view");
    auto* scroll = view->gameObject().AddComponent<engine::ScrollRect>();
    scroll->horizontal = true;
    scroll->vertical = false;
    scroll->movementType = engine::ScrollRect::MovementType::Clamped;
    auto* content = engine::GameObject::Create("content");
    content->transform().SetParent(&view->transform(), false);
    auto* rt = content->AddComponent<engine::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {0, 1};
    rt->pivot = {0, 0.5f};
    rt->sizeDelta = {1500, 0};
    scroll->content = rt;
    Step();
    const Vec2 over = ToScreen({540, 960});
    engine::Input::QueueScroll(over, {0.0f, -1.0f});  // a plain wheel toward the player
    Step();
    EXPECT_NEAR(rt->anchoredPosition().x, -scroll->scrollSensitivity, 0.01f);
    engine::Input::QueueScroll(over, {2.0f, 0.0f});  // a sideways wheel to the right
    Step();
    EXPECT_NEAR(rt->anchoredPosition().x, -3 * scroll->scrollSensitivity, 0.01f);
    engine::Input::QueueScroll(over, {20.0f, 0.0f});
    Step();
    EXPECT_NEAR(rt->anchoredPosition().x, -900.0f, 0.01f);  // 1500 of content in 600
    EXPECT_FLOAT_EQ(rt->anchoredPosition().y, 0.0f);
}

class SwitchesTest : public EngineTest {
protected:
    engine::GameObject* canvas = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        canvas = MakeCanvas();
    }
    engine::Toggle* MakeToggle(Vec2 at, const char* name) {
        auto* image = MakeImage(canvas, {0, 0}, at, {200, 200}, {}, name);
        auto* toggle = image->gameObject().AddComponent<engine::Toggle>();
        auto* mark = MakeImage(&image->gameObject(), {0.5f, 0.5f}, {0, 0}, {100, 100});
        mark->raycastTarget = false;
        toggle->graphic = mark;
        return toggle;
    }
    void Tap(Vec2 canvasPoint) {
        Down(ToScreen(canvasPoint));
        Up(ToScreen(canvasPoint));
        Step();
    }
};

TEST_F(SwitchesTest, AClickFlipsASwitchAndShowsItsMark) {
    auto* t = MakeToggle({300, 300}, "sound");
    std::vector<bool> changes;
    t->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
    Step();
    EXPECT_FALSE(t->graphic->enabled());
    Tap({300, 300});
    EXPECT_TRUE(t->isOn());
    EXPECT_TRUE(t->graphic->enabled());
    Tap({300, 300});
    EXPECT_FALSE(t->isOn());
    t->SetIsOn(false);        // no change: no call
    t->SetIsOn(true, false);  // set quietly
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(SwitchesTest, InAGroupOneSwitchIsOnAndClickingItAgainKeepsItOn) {
    auto* group = canvas->AddComponent<engine::ToggleGroup>();
    auto* joystick = MakeToggle({300, 300}, "ToggleJoystick");
    auto* buttons = MakeToggle({700, 300}, "ToggleButton");
    buttons->SetIsOn(true);
    joystick->SetGroup(group);
    buttons->SetGroup(group);
    std::vector<std::string> switchedOn;
    for (auto* t : {joystick, buttons}) {
        t->onValueChanged.AddListener([&, t](bool on) {
            if (on) switchedOn.push_back(t->gameObject().name());
        });
    }
    Step();
    Tap({300, 300});
    EXPECT_TRUE(joystick->isOn());
    EXPECT_FALSE(buttons->isOn());
    Tap({300, 300});  // already on: stays on, no second call
    EXPECT_TRUE(joystick->isOn());
    EXPECT_EQ(group->ActiveToggle(), joystick);
    EXPECT_EQ(switchedOn, (std::vector<std::string>{"ToggleJoystick"}));
    group->allowSwitchOff = true;
    Tap({300, 300});
    EXPECT_EQ(group->ActiveToggle(), nullptr);
}

}  // namespace
