// The on-screen controls in the level scene, touched as a player does: the direction buttons
// (the default) and the joystick, chosen by the "controll" preference.
#include <gtest/gtest.h>

#include "engine/tween/opacity_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/hero/joystick.hpp"
#include "support/level_fixture.hpp"
#include "support/ui_fixture.hpp"
#include "ui/screens/game_play_ui_manager.hpp"

namespace {

using engine::Vec2;

class MovementControls : public LevelTest {
protected:
    // The open middle of the first level's floor: nothing in the way for a while.
    void Start(int controll = -1) {
        if (controll >= 0) engine::PlayerPrefs::SetInt(Const::controll, controll);
        StartCustomLevel(OpenLevel({0, 1}, {{3.5f, -6.0f}}, {-3.5f, 2.0f}));
        Step();
    }
    static engine::GameObject* Named(const char* name) {
        auto found = ObjectsNamed(name);
        return found.empty() ? nullptr : found.front();
    }
    static engine::RectTransform* RectOf(const char* name) {
        engine::GameObject* o = Named(name);
        return o ? o->GetComponent<engine::RectTransform>() : nullptr;
    }
    static Vec2 CentreOf(const char* name) { return RectOf(name)->ScreenPosition(); }
    static bool Shown(const char* name) { return Named(name) && Named(name)->activeInHierarchy(); }
};

TEST_F(MovementControls, WithNoStoredChoiceTheButtonsShowAndTheJoystickHides) {
    Start();
    EXPECT_TRUE(Shown("MoveUI"));
    EXPECT_FALSE(Shown("Joystick"));
}

TEST_F(MovementControls, TheRightButtonWalksRightWhileHeldAndStopsAtOnceOnRelease) {
    Start();
    Vec2 before = HeroPos();
    ui_test::Down(CentreOf("BtnRight"), 1);
    Step(20);
    EXPECT_GT(HeroPos().x, before.x + 0.5f);
    EXPECT_NEAR(HeroPos().y, before.y, 1e-4f);
    EXPECT_EQ(hero()->speedHorizon.x, 1.0f);
    ui_test::Up(CentreOf("BtnRight"), 1);
    Step();
    Vec2 released = HeroPos();
    Step(10);
    EXPECT_EQ(HeroPos(), released);
}

TEST_F(MovementControls, SlidingOffAButtonStopsLikeLettingGo) {
    Start();
    ui_test::Down(CentreOf("BtnLeft"), 1);
    Step(5);
    ui_test::Move(CentreOf("BtnLeft") + Vec2{0, -400}, 1);  // off the button, still down
    Step();
    Vec2 off = HeroPos();
    Step(10);
    EXPECT_EQ(HeroPos(), off);
}

TEST_F(MovementControls, APressOnAButtonsTransparentCornerDoesNothing) {
    Start();
    engine::RectTransform* rt = RectOf("BtnRight");
    // Just inside the square's corner, outside the round picture.
    Vec2 corner = rt->LocalToScreen().Apply({rt->rect().x + 8.0f, rt->rect().y + 8.0f});
    ASSERT_TRUE(rt->ContainsScreenPoint(corner));
    Vec2 before = HeroPos();
    ui_test::Down(corner, 1);
    Step(20);
    EXPECT_EQ(HeroPos(), before);
    ui_test::Up(corner, 1);
}

TEST_F(MovementControls, TwoFingersOnRightAndUpWalkDiagonallyAtFullSpeedOnEachAxis) {
    Start();
    Vec2 before = HeroPos();
    ui_test::Down(CentreOf("BtnRight"), 1);
    ui_test::Down(CentreOf("BtnUp"), 2);
    Step(30);
    Vec2 moved = HeroPos() - before;
    float expected = hero()->speed * 29.0f / 60.0f;  // the frame of the presses moves too
    EXPECT_NEAR(moved.x, moved.y, 1e-3f);
    EXPECT_GT(moved.x, expected * 0.95f);
    // One finger lifts: that axis stops, the other goes on.
    ui_test::Up(CentreOf("BtnUp"), 2);
    Step();
    Vec2 a = HeroPos();
    Step(10);
    EXPECT_GT(HeroPos().x, a.x);
    EXPECT_EQ(HeroPos().y, a.y);
}

TEST_F(MovementControls, AStoredZeroShowsTheJoystick) {
    Start(0);
    EXPECT_TRUE(Shown("Joystick"));
    EXPECT_FALSE(Shown("MoveUI"));
}

TEST_F(MovementControls, ChoosingTheJoystickShowsItAtOnce) {
    Start();
    engine::PlayerPrefs::SetInt(Const::controll, 0);
    gm()->playUIManager->ChangeControll();
    EXPECT_TRUE(Shown("Joystick"));
    EXPECT_FALSE(Shown("MoveUI"));
}

TEST_F(MovementControls, AJoystickDragPastItsRangeStopsTheKnobButNotTheSpeed) {
    Start(0);
    Vec2 pad = CentreOf("Pad");
    float range = RectOf("Pad")->size().x / 3.0f;
    auto* knob = Named("Knob")->GetComponent<Joystick>();
    auto stepOf = [&](Vec2 drag) {
        ui_test::Down(pad, 1);
        ui_test::Move(pad + drag, 1);
        Step();
        Vec2 a = HeroPos();
        Step();
        Vec2 d = HeroPos() - a;
        ui_test::Up(pad + drag, 1);
        Step();
        return d;
    };
    Vec2 shortStep = stepOf({40, -40});
    Vec2 knobShort = RectOf("Knob")->anchoredPosition();
    (void)knobShort;
    ui_test::Down(pad, 1);
    ui_test::Move(pad + Vec2{900, -900}, 1);  // far outside the base, up and right
    Step();
    EXPECT_NEAR(RectOf("Knob")->anchoredPosition().Length(), range, 0.01f);
    EXPECT_NEAR(knob->move.Length(), range, 0.01f);
    Vec2 a = HeroPos();
    Step();
    Vec2 longStep = HeroPos() - a;
    EXPECT_NEAR(longStep.Length(), shortStep.Length(), 1e-4f);
    EXPECT_NEAR(longStep.Length(), hero()->speed / 60.0f, 1e-4f);
    ui_test::Up(pad + Vec2{900, -900}, 1);
}

TEST_F(MovementControls, AJoystickReleaseKeepsWalkingInTheDragsDirection) {
    Start(0);
    Vec2 pad = CentreOf("Pad");
    ui_test::Down(pad, 1);
    Step();
    ui_test::Move(pad + Vec2{60, -60}, 1);
    Step();
    ui_test::Up(pad + Vec2{60, -60}, 1);
    Step();
    Vec2 a = HeroPos();
    Step(30);
    Vec2 walked = HeroPos() - a;
    // Up and to the right, at full speed (the release point and the base at the same depth).
    EXPECT_GT(walked.x, 0.0f);
    EXPECT_NEAR(walked.x, walked.y, 1e-3f);
    EXPECT_NEAR(walked.Length(), hero()->speed * 30.0f / 60.0f, 1e-3f);
    // The whole joystick fades out after the release.
    StepSeconds(0.6);
    EXPECT_NEAR(Named("Joystick")->GetComponent<engine::OpacityGroup>()->alpha, 0.0f, 1e-3f);
}

TEST_F(MovementControls, AJoystickGivesItsDirectionBackAfterTheHeroWasStopped) {
    Start(0);
    Vec2 pad = CentreOf("Pad");
    ui_test::Down(pad, 1);
    ui_test::Move(pad + Vec2{-80, 0}, 1);
    ui_test::Up(pad + Vec2{-80, 0}, 1);
    Step();
    hero()->SetSpeedHorizontal({0, 0});  // as a revival clears the hero's directions
    Step();
    Vec2 a = HeroPos();
    Step(5);
    EXPECT_LT(HeroPos().x, a.x);
}

// A gamepad's left stick, as the window hands it over (raw axes through the dead zone), frame
// by frame: on the joystick it is a finger dragging the knob.
class GamepadStick : public MovementControls {
protected:
    static void Stick(int rawX, int rawY) {
        engine::Input::QueueStick(engine::StickDeflection(rawX, rawY));
    }
    static float Alpha() { return Named("Joystick")->GetComponent<engine::OpacityGroup>()->alpha; }
    static Vec2 Knob() { return RectOf("Knob")->anchoredPosition(); }
    static Vec2 Walked(int frames) {
        Vec2 a = HeroPos();
        Step(frames);
        return HeroPos() - a;
    }
};

TEST_F(GamepadStick, OnTheJoystickItDragsTheKnobItsShareOfTheRangeAndTheHeroFollows) {
    Start(0);
    const float range = RectOf("Pad")->size().x / 3.0f;
    const float step = hero()->speed / 60.0f;
    Stick(6000, -5000);  // a stick at rest is never quite centred: inside the dead zone
    Step(5);
    EXPECT_EQ(Walked(5), Vec2{});
    EXPECT_EQ(Alpha(), 0.0f);

    // Half of the travel past the dead zone, to the right: the joystick shows, the knob goes
    // half its range right, and the hero walks right at full speed, as under a short drag.
    const int half = (engine::kStickDeadZone + 32767) / 2;
    Stick(half, 0);
    Step();
    EXPECT_NEAR(Knob().x, range * 0.5f, 0.5f);
    EXPECT_NEAR(Knob().y, 0.0f, 1e-4f);
    StepSeconds(0.1);
    EXPECT_NEAR(Alpha(), 1.0f, 1e-3f);
    Vec2 right = Walked(1);
    EXPECT_NEAR(right.x, step, 1e-4f);
    EXPECT_NEAR(right.y, 0.0f, 1e-5f);

    // Full travel up and to the left: the knob at the edge of its range, the hero turns with
    // the stick on the very next frame.
    Stick(-32768, -32768);
    Step();
    EXPECT_NEAR(Knob().Length(), range, 0.01f);
    EXPECT_NEAR(Knob().x, Knob().y * -1.0f, 0.01f);
    Vec2 upLeft = Walked(1);
    EXPECT_LT(upLeft.x, 0.0f);
    EXPECT_NEAR(upLeft.x, -upLeft.y, 1e-4f);
    EXPECT_NEAR(upLeft.Length(), step, 1e-4f);

    // Let go: the finger lifts where the knob was, the hero walks on up and to the left at
    // full speed and the joystick fades out.
    Stick(0, 0);
    Step();
    Vec2 after = Walked(30);
    EXPECT_LT(after.x, 0.0f);
    EXPECT_NEAR(after.x, -after.y, 1e-3f);
    EXPECT_NEAR(after.Length(), step * 30.0f, 1e-3f);
    StepSeconds(0.6);
    EXPECT_NEAR(Alpha(), 0.0f, 1e-3f);

    // Pushed again, it takes over from where the hero was going.
    Stick(0, 32767);
    Step();
    Vec2 down = Walked(1);
    EXPECT_NEAR(down.x, 0.0f, 1e-5f);
    EXPECT_NEAR(down.y, -step, 1e-4f);
}

TEST_F(GamepadStick, HeldWhileTheJoystickIsChosenItSteersItAtOnce) {
    Start();
    Stick(32767, 0);
    Step();
    EXPECT_GT(hero()->speedHorizon.x, 0.0f);  // the buttons' right, for now
    engine::PlayerPrefs::SetInt(Const::controll, 0);
    gm()->playUIManager->ChangeControll();
    Step();
    EXPECT_NEAR(Knob().x, RectOf("Pad")->size().x / 3.0f, 0.01f);
    EXPECT_GT(Walked(1).x, 0.0f);
}

// On the direction buttons the stick presses the buttons of the way it points, eight ways.
TEST_F(GamepadStick, OnTheButtonsItPressesThemAndLettingGoStops) {
    Start();
    struct Case {
        const char* what;
        int x, y;  // raw axes, y down
        float h, v;
    };
    const Case cases[] = {
        {"right", 32767, 0, 1, 0},
        {"a little right, past the dead zone", 9000, 0, 1, 0},
        {"mostly right, a little up", 30000, -10000, 1, 0},
        {"up and right", 25000, -25000, 1, 1},
        {"mostly up", 8000, -30000, 0, 1},
        {"down and left", -20000, 20000, -1, -1},
        {"let go", 0, 0, 0, 0},
        {"twitching at rest", 5000, 3000, 0, 0},
    };
    for (const Case& c : cases) {
        Stick(c.x, c.y);
        Step();
        EXPECT_EQ(hero()->speedHorizon.x, c.h) << c.what;
        EXPECT_EQ(hero()->speedVertical.y, c.v) << c.what;
    }
    // Let go, the hero stands.
    EXPECT_EQ(Walked(10), Vec2{});
}

}  // namespace
