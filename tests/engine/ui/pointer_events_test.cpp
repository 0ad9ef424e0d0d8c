// Pointers as a player gives them: which element a touch reaches, clicks, the press and
// release of several fingers, drags that belong to a list, opacity groups that let touches
// through or switch buttons off.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/tween/opacity_group.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/ui_system.hpp"
#include "support/ui_fixture.hpp"

using engine::Vec2;
using namespace ui_test;

namespace {

// Writes every event it gets, with its object's name.
class Recorder : public engine::Component,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IPointerClickHandler,
                 public engine::IPointerEnterHandler,
                 public engine::IPointerExitHandler {
public:
    // Not owned: Record points it at the fixture's vector straight after adding the component.
    // Write dereferences it unchecked, so it has to be set before the first event arrives.
    std::vector<std::string>* log = nullptr;
    void OnPointerDown(engine::PointerEventData&) override { Write("down"); }
    void OnPointerUp(engine::PointerEventData&) override { Write("up"); }
    void OnPointerClick(engine::PointerEventData&) override { Write("click"); }
    void OnPointerEnter(engine::PointerEventData&) override { Write("enter"); }
    void OnPointerExit(engine::PointerEventData&) override { Write("exit"); }

private:
    // An entry reads like "panel down". The object's name comes first because several recorders
    // write into one list, and the tests compare that list whole, so an extra, missing or
    // misplaced event fails them.
    void Write(const char* what) { log->push_back(gameObject().name() + " " + what); }
};

class PointerEventsTest : public EngineTest {
protected:
    // A 1080 x 1920 window: canvas units are pixels, y flipped.
    engine::GameObject* canvas = nullptr;
    // GoogleTest builds a new fixture object for each test, so this starts empty and an expected
    // list covers the whole test.
    std::vector<std::string> log;

    void SetUp() override {
        EngineTest::SetUp();
        canvas = MakeCanvas();
    }
    // The button shares its object with the image, which gives it an area to touch. The listener
    // keeps the pointer to the caller's counter, so that counter must outlive any click. Among
    // overlapping buttons on one canvas, the one made later lies on top.
    engine::Button* MakeButton(const char* name, Vec2 centre, Vec2 size, int* clicks) {
        auto* image = MakeImage(canvas, {0, 0}, centre, size, {}, name);
        auto* button = image->gameObject().AddComponent<engine::Button>();
        button->onClick.AddListener([clicks] { ++*clicks; });
        return button;
    }
    Recorder* Record(engine::GameObject& o) {
        auto* r = o.AddComponent<Recorder>();
        r->log = &log;
        return r;
    }
    // Canvas y grows upward and screen y downward, so in this window canvas (300, 300) is screen
    // (300, 1620).
    static Vec2 At(float x, float y) { return ToScreen({x, y}); }
};

TEST_F(PointerEventsTest, TheTopmostOfTwoOverlappingButtonsTakesTheClick) {
    int under = 0, over = 0;
    MakeButton("under", {500, 500}, {300, 300}, &under);
    MakeButton("over", {600, 600}, {300, 300}, &over);
    Step();
    // The buttons span 350 to 650 and 450 to 750 on both axes, so 620 lies inside both and the
    // stacking order decides. Press and release come before a single Step, so a tap shorter than a
    // frame has to count.
    Down(At(620, 620));
    Up(At(620, 620));
    Step();
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    // Where only the lower one lies, it takes it.
    Down(At(400, 400));
    Up(At(400, 400));
    Step();
    EXPECT_EQ(under, 1);
    EXPECT_EQ(over, 1);
}

TEST_F(PointerEventsTest, AClickNeedsTheReleaseOnTheSameButton) {
    int a = 0, b = 0;
    MakeButton("a", {300, 300}, {200, 200}, &a);
    MakeButton("b", {700, 300}, {200, 200}, &b);
    Step();
    // Button a spans x 200 to 400 and b spans 600 to 800. The finger goes down on one and lifts
    // over the other, so neither may click.
    Down(At(300, 300));
    Move(At(700, 300));
    Up(At(700, 300));
    Step();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    // Sliding off and back on before lifting still clicks.
    Down(At(300, 300));
    Move(At(700, 300));
    // Ten units from the press point on each axis but still inside a: returning to the button is
    // enough, not to the exact spot.
    Move(At(310, 290));
    Up(At(310, 290));
    Step();
    EXPECT_EQ(a, 1);
}

TEST_F(PointerEventsTest, EventsReachTheNearestHandlerAboveWhatWasTouched) {
    auto* panel = MakeImage(canvas, {0, 0}, {540, 960}, {800, 800}, {}, "panel");
    Record(panel->gameObject());
    // A label-like child with no handler of its own: its touches belong to the panel.
    auto* icon = MakeImage(&panel->gameObject(), {0.5f, 0.5f}, {0, 0}, {100, 100}, {}, "icon");
    (void)icon;
    Step();
    // The icon covers x 490 to 590 and y 910 to 1010, on top of the panel, so this point hits the
    // icon first and the events have to climb to its parent.
    Down(At(540, 960));
    Up(At(540, 960));
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"panel enter", "panel down", "panel up", "panel click",
                                             "panel exit"}));
}

TEST_F(PointerEventsTest, SlidingAPressedFingerOffAndOnSendsExitAndEnter) {
    auto* a = MakeImage(canvas, {0, 0}, {300, 300}, {200, 200}, {}, "a");
    auto* b = MakeImage(canvas, {0, 0}, {700, 300}, {200, 200}, {}, "b");
    Record(a->gameObject());
    Record(b->gameObject());
    Step();
    Down(At(300, 300), 1);
    Move(At(500, 300), 1);  // between the two
    Move(At(700, 300), 1);
    Up(At(700, 300), 1);
    Step();
    // The release goes to a, which took the press, though the finger is over b by then. No click
    // follows, and the last exit goes to b because that is what the finger was over when it
    // lifted.
    EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a down", "a exit", "b enter", "a up",
                                             "b exit"}));
}

TEST_F(PointerEventsTest, TwoFingersHoldTwoButtonsAtOnce) {
    auto* right = MakeImage(canvas, {0, 0}, {800, 300}, {200, 200}, {}, "right");
    auto* up = MakeImage(canvas, {0, 0}, {300, 300}, {200, 200}, {}, "up");
    Record(right->gameObject());
    Record(up->gameObject());
    Step();
    Down(At(800, 300), 1);
    Step();
    Down(At(300, 300), 2);
    Step();
    // Lifting finger 1 must end only its own press. The log shows "right" completing its click
    // while "up" gets nothing until finger 2 lifts, so press and hover are kept per pointer id.
    Up(At(800, 300), 1);
    Step();
    Up(At(300, 300), 2);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"right enter", "right down", "up enter", "up down",
                                             "right up", "right click", "right exit", "up up",
                                             "up click", "up exit"}));
}

TEST_F(PointerEventsTest, OpacityGroupsLetTouchesThroughOrSwitchButtonsOff) {
    int back = 0, front = 0;
    MakeButton("back", {540, 960}, {400, 400}, &back);
    auto* frontButton = MakeButton("front", {540, 960}, {400, 400}, &front);
    auto* group = frontButton->gameObject().AddComponent<engine::OpacityGroup>();
    auto tap = [&] {
        Down(At(540, 960));
        Up(At(540, 960));
        Step();
    };
    Step();
    tap();
    EXPECT_EQ(front, 1);
    group->blocksRaycasts = false;  // the front one is see-through for touches
    tap();
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 1);
    group->blocksRaycasts = true;
    group->interactable = false;  // it still takes the touch, but does nothing
    tap();
    EXPECT_EQ(front, 1);
    // Still 1 from the tap before: a group that is not interactable swallows the touch instead of
    // passing it to the button behind.
    EXPECT_EQ(back, 1);
    EXPECT_FALSE(frontButton->IsInteractable());
}

// Whatever above a button stops its touches greys it on the next frame, and lets it go again as
// soon as it is undone, however long the button stood unchanged before.
struct GroupChange {
    // Also the suffix of the generated test's name, so it must be unique among the cases and made
    // of letters and digits, without spaces.
    const char* name;
    // The button stands in a panel (canvas / panel / button) that has a touchable group.
    void (*apply)(engine::GameObject& panel, engine::Button& button);
    // Has to make the button touchable again, but may leave behind what apply added. Both are
    // plain function pointers, so their lambdas capture nothing and undo must find its objects
    // again through the panel or the button.
    void (*undo)(engine::GameObject& panel, engine::Button& button);
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GroupChange. Without it a failure would print the struct's raw bytes.
void PrintTo(const GroupChange& c, std::ostream* os) {
    *os << c.name;
}

// Counts opacity groups in component order, switched-off ones included, and returns null when
// there are too few. The counter drops only on a group: with nth = 1 the first group takes it from
// 1 to 0, and the second is returned.
engine::OpacityGroup* GroupOf(engine::GameObject& o, size_t nth = 0) {
    for (auto& c : o.components()) {
        auto* g = dynamic_cast<engine::OpacityGroup*>(c.get());
        if (g && nth-- == 0) return g;
    }
    return nullptr;
}

class ButtonUnderGroups : public PointerEventsTest,
                          public ::testing::WithParamInterface<GroupChange> {};

TEST_P(ButtonUnderGroups, GreysAsSoonAsAGroupAboveStopsItsTouches) {
    auto* panel = MakeImage(canvas, {0, 0}, {540, 960}, {800, 800}, {}, "panel");
    // Must exist before apply runs: most cases dereference GroupOf(panel) unchecked, and the
    // second-group case counts on this one being number 0.
    panel->gameObject().AddComponent<engine::OpacityGroup>();
    int clicks = 0;
    engine::Button* button = MakeButton("button", {540, 960}, {400, 400}, &clicks);
    // MakeButton parents to the canvas. Without this move the panel's group would not be above the
    // button and could not affect it.
    button->transform().SetParent(&panel->transform(), true);
    auto* graphic = button->GetComponent<engine::Image>();
    ASSERT_NE(graphic, nullptr);
    Step(3);
    ASSERT_TRUE(button->IsInteractable());
    EXPECT_EQ(graphic->tint, button->normalColor);

    GetParam().apply(panel->gameObject(), *button);
    Step();
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_EQ(graphic->tint, button->disabledColor);
    // Press is called directly, with no pointer involved, so this checks that the button itself
    // refuses, not merely that touches miss it.
    button->Press();
    EXPECT_EQ(clicks, 0);

    GetParam().undo(panel->gameObject(), *button);
    Step();
    EXPECT_TRUE(button->IsInteractable());
    EXPECT_EQ(graphic->tint, button->normalColor);
    button->Press();
    EXPECT_EQ(clicks, 1);
}

INSTANTIATE_TEST_SUITE_P(
    PointerEvents, ButtonUnderGroups,
    ::testing::Values(GroupChange{"ThePanelsGroupSwitchedOff",
                                  [](engine::GameObject& panel, engine::Button&) {
                                      // Nothing is called on the button, so it has to notice the
                                      // change by itself during the next Step.
                                      GroupOf(panel)->interactable = false;
                                  },
                                  [](engine::GameObject& panel, engine::Button&) {
                                      GroupOf(panel)->interactable = true;
                                  }},
                      GroupChange{"ThePanelsGroupLettingTouchesThrough",
                                  [](engine::GameObject& panel, engine::Button&) {
                                      GroupOf(panel)->blocksRaycasts = false;
                                  },
                                  [](engine::GameObject& panel, engine::Button&) {
                                      GroupOf(panel)->blocksRaycasts = true;
                                  }},
                      GroupChange{"ASecondGroupMadeOnThePanel",
                                  [](engine::GameObject& panel, engine::Button&) {
                                      // The panel's first group stays touchable, so one refusing
                                      // group out of two on the same object must be enough.
                                      panel.AddComponent<engine::OpacityGroup>()->interactable =
                                          false;
                                  },
                                  [](engine::GameObject& panel, engine::Button&) {
                                      // Index 1 is the group apply added. Its interactable stays
                                      // false: a switched-off group has no say, whatever its
                                      // flags.
                                      GroupOf(panel, 1)->SetEnabled(false);
                                  }},
                      GroupChange{"AnOffGroupSwitchedOn",
                                  [](engine::GameObject& panel, engine::Button&) {
                                      // Switched off before its flag is cleared, and a frame is
                                      // run in that state, so that the button settles while the
                                      // group has no effect. Switching it on is then the only
                                      // change left for the test's Step to pick up.
                                      GroupOf(panel)->SetEnabled(false);
                                      GroupOf(panel)->interactable = false;
                                      engine::Engine::Step(1.0 / 60.0);
                                      GroupOf(panel)->SetEnabled(true);
                                  },
                                  [](engine::GameObject& panel, engine::Button&) {
                                      GroupOf(panel)->SetEnabled(false);
                                  }},
                      GroupChange{"MovedUnderAPanelThatIsOff",
                                  [](engine::GameObject& panel, engine::Button& button) {
                                      auto* other = engine::GameObject::Create("other");
                                      other->transform().SetParent(panel.transform().parent(),
                                                                   false);
                                      other->AddComponent<engine::OpacityGroup>()->interactable =
                                          false;
                                      // Here no group changes at all, only the button's parent, so
                                      // watching the groups it started under would not be enough.
                                      button.transform().SetParent(&other->transform(), true);
                                  },
                                  [](engine::GameObject& panel, engine::Button& button) {
                                      button.transform().SetParent(&panel.transform(), true);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerEventsTest, NestedCanvasesDrawAndTakeTouchesByTheirOwnOrder) {
    int low = 0, high = 0;
    // The popup canvas is made first but sorts above the HUD.
    auto* popup = MakeCanvas(10, &canvas->transform());
    // Made after the popup, so creation order alone would put it on top; 5 against 10 has to win
    // over that.
    auto* hud = MakeCanvas(5, &canvas->transform());
    auto add = [&](engine::GameObject* c, const char* name, int* counter) {
        auto* image = MakeImage(c, {0, 0}, {540, 960}, {300, 300}, {}, name);
        image->gameObject().AddComponent<engine::Button>()->onClick.AddListener(
            [counter] { ++*counter; });
    };
    add(popup, "popup", &high);
    add(hud, "hud", &low);
    Step();
    Down(At(540, 960));
    Up(At(540, 960));
    Step();
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
    const auto& items = engine::UiSystem::Collect();
    // One image per canvas. It is an ASSERT because back() on an empty list would be undefined
    // behaviour.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items.back().graphic->gameObject().name(), "popup");  // drawn last, on top
    // Now 0 against the HUD's 5, so the same spot must reach the HUD, with no frame run between
    // the change and the touch.
    popup->GetComponent<engine::Canvas>()->sortingOrder = 0;
    Down(At(540, 960));
    Up(At(540, 960));
    Step();
    EXPECT_EQ(low, 1);
}

TEST_F(PointerEventsTest, AKeyShortcutPressesItsButtonOnlyWhileItIsShown) {
    int pauses = 0;
    auto* button = MakeButton("pause", {100, 1800}, {140, 140}, &pauses);
    button->gameObject().AddComponent<engine::KeyShortcut>()->keys = {engine::Key::Escape,
                                                                      engine::Key::P};
    Step();
    engine::Input::QueueKey(engine::Key::Escape, true);
    engine::Input::QueueKey(engine::Key::P, true);  // both in one frame: one press
    Step();
    EXPECT_EQ(pauses, 1);
    // Both keys are let go first, so that the later Escape is a fresh press. Were it still held,
    // the count could stay at 1 merely because nothing new was pressed.
    engine::Input::QueueKey(engine::Key::Escape, false);
    engine::Input::QueueKey(engine::Key::P, false);
    Step();
    button->gameObject().SetActive(false);
    engine::Input::QueueKey(engine::Key::Escape, true);
    Step();
    EXPECT_EQ(pauses, 1);
}

}  // namespace
