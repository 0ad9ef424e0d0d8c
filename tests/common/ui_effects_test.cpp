// The small UI effects: pulsing pictures, the pressed button, the spinning globe, the camera
// fitted to the screen and the curved title.
#include <gtest/gtest.h>

#include "common/effects/camera_main.hpp"
#include "common/effects/click_animation.hpp"
#include "common/effects/curved_text.hpp"
#include "common/effects/rotate.hpp"
#include "common/effects/scale_animation.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/text.hpp"
#include "support/ui_fixture.hpp"

using engine::Vec3;

namespace {

class UiEffectsTest : public EngineTest {};

TEST_F(UiEffectsTest, APulsingPictureShrinksByAFixedStepThenGrowsAndNeverTouchesZ) {
    auto* go = engine::GameObject::Create("pulse");
    go->transform().SetLocalScale({1.0f, 1.0f, 0.7f});
    go->AddComponent<ScaleImageAnimation>();
    Step(1);
    EXPECT_NEAR(go->transform().localScale().x, 0.998f, 1e-6f);
    // 0.2 down at 0.002 a frame is 100 frames; the frame that crosses 0.8 turns it around.
    float lowest = 1.0f, highest = 0.0f;
    int turnedAt = -1;
    for (int f = 2; f <= 400; ++f) {
        float before = go->transform().localScale().x;
        Step(1);
        float x = go->transform().localScale().x;
        lowest = std::min(lowest, x);
        if (f > 150) highest = std::max(highest, x);
        if (turnedAt < 0 && x > before) turnedAt = f;
        EXPECT_FLOAT_EQ(go->transform().localScale().z, 0.7f);
    }
    EXPECT_NEAR(lowest, 0.8f, 0.0025f);
    EXPECT_NEAR(turnedAt, 102, 1);
    EXPECT_NEAR(highest, 1.2f, 0.0025f);
    // Per frame, not per second: a slower frame rate takes the same steps.
    go->transform().SetLocalScale({1, 1, 1});
    go->GetComponent<ScaleImageAnimation>()->isScaleOut = false;
    Step(1, 0.1);
    EXPECT_NEAR(go->transform().localScale().x, 0.998f, 1e-6f);
}

TEST_F(UiEffectsTest, APulsingLabelFixesItsStepFromTheFirstFrame) {
    auto* go = engine::GameObject::Create("label");
    go->AddComponent<ScaleTextAnimation>();
    Step(1, 0.02);  // the start frame: step 0.1 x 0.02
    EXPECT_NEAR(go->transform().localScale().x, 1.0f - 0.002f, 1e-6f);
    Step(1, 0.05);  // a longer frame later changes nothing
    EXPECT_NEAR(go->transform().localScale().x, 1.0f - 0.004f, 1e-6f);
}

TEST_F(UiEffectsTest, AQuickReleaseGrowsBackFromWhereThePressGotTo) {
    auto* canvas = ui_test::MakeCanvas();
    auto* button = ui_test::MakeImage(canvas, {0.5f, 0.5f}, {0, 0}, {300, 300});
    button->gameObject().AddComponent<ClickAnimation>();
    Step();
    engine::Vec2 at = button->rectTransform().ScreenPosition();
    ui_test::Down(at);
    Step(6);  // 0.1 s
    float pressed = button->transform().localScale().x;
    EXPECT_LT(pressed, 0.97f);
    EXPECT_GT(pressed, 0.85f);
    ui_test::Up(at);
    Step(1);
    float after = button->transform().localScale().x;
    EXPECT_GT(after, pressed - 0.02f);  // no jump back to the full size or down to 0.85
    EXPECT_LT(after, 0.97f);
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(button->transform().localScale().x, 1.0f);
}

TEST_F(UiEffectsTest, ThePressAnimationRunsInAPausedGame) {
    auto* canvas = ui_test::MakeCanvas();
    auto* button = ui_test::MakeImage(canvas, {0.5f, 0.5f}, {0, 0}, {300, 300});
    button->gameObject().AddComponent<ClickAnimation>();
    Step();
    engine::Time::SetTimeScale(0.0f);
    ui_test::Down(button->rectTransform().ScreenPosition());
    StepSeconds(0.4);
    EXPECT_NEAR(button->transform().localScale().x, 0.85f, 1e-4f);
}

TEST_F(UiEffectsTest, RotateSpinsAHundredDegreesASecondAboutTheVerticalAxis) {
    auto* canvas = ui_test::MakeCanvas();
    auto* globe = ui_test::MakeImage(canvas, {0.5f, 0.5f}, {0, 0}, {300, 300});
    globe->transform().SetLocalRotation(15.0f);
    globe->gameObject().AddComponent<Rotate>();
    Step(1);  // start, then the first step
    StepSeconds(0.5);
    EXPECT_NEAR(globe->rectTransform().tilt.y, 100.0f * (0.5f + 1.0f / 60.0f), 0.01f);
    EXPECT_FLOAT_EQ(globe->transform().localRotation(), 15.0f);
    // Seen from the front it is as wide as the cosine of its turn.
    float width = globe->rectTransform().LocalToCanvas().ApplyVector({300, 0}).Length();
    EXPECT_NEAR(width, 300.0f * std::cos(globe->rectTransform().tilt.y * 3.14159265f / 180.0f),
                0.01f);
}

struct CameraCase {
    const char* name;
    int width, height;
    float factor;
};

TEST_F(UiEffectsTest, TheCameraKeepsTheWidthOfAPortraitScreen) {
    const CameraCase cases[] = {{"9:16", 1080, 1920, 1.0f}, {"aspect 0.45", 900, 2000, 1.25f}};
    for (const auto& c : cases) {
        engine::Engine::Shutdown();
        engine::Backend::current()->Init({"test", c.width, c.height});
        auto* go = engine::GameObject::Create("Main Camera");
        auto* cam = go->AddComponent<engine::Camera>();
        cam->orthographicSize = 8.0f;
        go->AddComponent<CameraMain>();
        Step();
        EXPECT_NEAR(cam->orthographicSize, 8.0f * c.factor, 1e-4f) << c.name;
    }
}

TEST_F(UiEffectsTest, CurvedTextRaisesTheMiddleAndTurnsTheSides) {
    auto* canvas = ui_test::MakeCanvas();
    auto* go = engine::GameObject::Create("Title");
    go->transform().SetParent(&canvas->transform(), false);
    go->AddComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, {1000, 200});
    auto* label = go->AddComponent<engine::Text>();
    label->wrap = false;
    label->SetText("IIIIIIIII");
    auto* curve = go->AddComponent<CurvedText>();
    auto flat = label->ForceMeshUpdate();
    ASSERT_EQ(flat.size(), 9u);
    curve->UpdateCurveMesh();
    const auto& bent = label->characters();
    auto midY = [](const engine::TextCharacter& c) {
        return (c.corners[0].y + c.corners[3].y) * 0.5f;
    };
    // The middle one is raised by about a quarter of the scale; the ends hardly move.
    EXPECT_NEAR(midY(bent[4]) - midY(flat[4]), 25.0f, 2.0f);
    EXPECT_LT(std::fabs(midY(bent[0]) - midY(flat[0])), 8.0f);
    // The left side climbs: its characters lean back (bottom edge rising to the right).
    EXPECT_GT(bent[1].corners[3].y, bent[1].corners[0].y);
    EXPECT_LT(bent[7].corners[3].y, bent[7].corners[0].y);
}

}  // namespace
