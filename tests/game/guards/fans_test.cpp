// Fans in the real level scene: set up from their settings texts, turning in every state, and
// the hammer's strike and breaking sequence on its timeline.
#include <gtest/gtest.h>

#include "engine/core/scene.hpp"
#include "game/guards/guards_fixture.hpp"
#include "scenes/scenes.hpp"
#include "ui/screens/game_play_ui_manager.hpp"

namespace {

// A HUD that counts the hammer ends it is handed, then ends the skill as the tutorial's does.
class CountingHud : public GamePlayUIManager {
public:
    int ends = 0;
    void EndSkillHammer() override {
        ++ends;
        GamePlayManager::Instance()->EndSkillHammer();
    }
};

class Fans : public GuardTest {};

TEST_F(Fans, SettingsTextsGiveScaleAndSpinInEachKindsOrder) {
    Play({Fan("multi", {-2.0f, 2.0f}, SecurityType::CanhQuatCong, {"1.5", "120"}),
          Fan("single", {2.0f, 2.0f}, SecurityType::Quat1Canh, {"120", "1.5"}),
          Fan("back", {0.0f, 4.0f}, SecurityType::CanhQuatThang, {"1", "-60"})});
    auto* multi = Named<CanhQuat>("multi");
    auto* single = Named<CanhQuat1Canh>("single");
    ASSERT_NE(multi, nullptr);
    ASSERT_NE(single, nullptr) << "the one-blade template carries the one-blade fan";
    EXPECT_FLOAT_EQ(multi->GetComponent<RotateAround>()->_rotateSpeed, 120.0f);
    EXPECT_FLOAT_EQ(single->GetComponent<RotateAround>()->_rotateSpeed, 120.0f);
    EXPECT_FLOAT_EQ(Named("back")->GetComponent<RotateAround>()->_rotateSpeed, -60.0f);
    // The one-blade fan has its scale at once; the other grows to it within 0.1 s.
    EXPECT_FLOAT_EQ(single->transform().localScale().x, 1.5f);
    EXPECT_FLOAT_EQ(single->transform().localScale().y, 1.5f);
    Step(6);
    EXPECT_NEAR(multi->transform().localScale().x, 1.5f, 1e-4f);
    EXPECT_NEAR(multi->transform().localScale().y, 1.5f, 1e-4f);
    // 120 degrees a second, the back fan the other way.
    const float before = single->transform().localRotation();
    const float backBefore = Named("back")->transform().localRotation();
    Step(30);
    EXPECT_NEAR(single->transform().localRotation() - before, 60.0f, 0.01f);
    EXPECT_NEAR(Named("back")->transform().localRotation() - backBefore, -30.0f, 0.01f);
}

TEST_F(Fans, TurnInEveryStateAndAOneBladeFanNeverTravels) {
    auto single = Fan("single", {2.0f, 2.0f}, SecurityType::Quat1Canh, {"90", "1"});
    single.speed = 2.0f;
    single.points = {{-2.0f, 2.0f}};
    auto rolling = Fan("rolling", {-2.0f, 4.0f}, SecurityType::CanhQuatCong, {"1", "90"});
    rolling.speed = 1.0f;
    rolling.points = {{2.0f, 4.0f}};
    Play({single, rolling});
    gm()->SetGameStatus(GameStatus::StopBySkill);
    const float turned = Named("single")->transform().localRotation();
    Step(30);
    EXPECT_NEAR(Named("single")->transform().localRotation() - turned, 45.0f, 0.01f);
    EXPECT_EQ(Local(Named("rolling")).x, -2.0f) << "the route stands still outside Playing";
    gm()->SetGameStatus(GameStatus::Playing);
    Step(60);
    EXPECT_EQ(Local(Named("single")).x, 2.0f);
    EXPECT_NEAR(Local(Named("rolling")).x, -1.0f, 1e-3f);
}

class Hammer : public GuardTest {
protected:
    void PlayTwoFans() {
        Play({Fan("first", {-2.0f, 2.0f}), Fan("second", {2.0f, 2.0f})});
        first = Named<CanhQuat>("first");
        second = Named<CanhQuat>("second");
    }
    CanhQuat* first = nullptr;
    CanhQuat* second = nullptr;
};

TEST_F(Hammer, BreaksTheFanOnItsTimelineAndEndsTheSkill) {
    PlayTwoFans();
    const int stock = player().hammerBooster.freeTime();
    Press(engine::Key::H);
    Step();
    ASSERT_EQ(Status(), GameStatus::StopBySkill);
    EXPECT_EQ(gm()->skillCurrent, Skill::hammer);
    EXPECT_EQ(player().hammerBooster.freeTime(), stock - 1);
    // Both fans get a hammer, flying out of the hero to wait left of them.
    ASSERT_NE(first->hammerObject(), nullptr);
    ASSERT_NE(second->hammerObject(), nullptr);
    StepSeconds(0.6);
    EXPECT_NEAR(first->hammerObject()->transform().position().x, -2.7f, 1e-4f);
    EXPECT_EQ(Animation(first->hammerObject()->GetComponent<engine::SkeletonAnimation>()),
              Const::hammerAnimIdle);

    engine::GameObject* secondHammer = second->hammerObject();
    // Frames of 10 ms from the tap on, so that each wait ends exactly on its time.
    constexpr double kMs10 = 0.01;
    PointerDown(World(first));
    Step(1, kMs10);
    const double tap = engine::Time::time();
    auto since = [&] { return engine::Time::time() - tap; };
    // Struck at once: harmless, its hammer swings, the floor cracks, the other hammer goes back.
    EXPECT_EQ(first->status(), EnemyStatus::Die);
    EXPECT_FALSE(first->GetComponent<engine::PolygonCollider>()->enabled());
    EXPECT_EQ(Animation(first->hammerObject()->GetComponent<engine::SkeletonAnimation>()),
              Const::hammerAnimHit);
    EXPECT_FALSE(secondHammer->activeSelf()) << "the other fan's hammer is back in the pool";
    EXPECT_EQ(Pooling::Instance()->CountOf(PoolingType::Hammer), 1u);
    ASSERT_EQ(ObjectsNamed("EfxVoGach").size(), 1u);
    EXPECT_EQ(gm()->skillCurrent, Skill::none);
    PointerUp(World(first));

    // The fan goes on turning for 0.48 s, then stops where it is with its first broken picture.
    auto* rotate = first->GetComponent<RotateAround>();
    auto* renderer = first->GetComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(StepUntil([&] { return since() >= 0.47; }, 1.0, kMs10));
    EXPECT_NE(rotate->_rotateSpeed, 0.0f);
    ASSERT_TRUE(StepUntil([&] { return rotate->_rotateSpeed == 0.0f; }, 1.0, kMs10));
    EXPECT_NEAR(since(), 0.48, 0.011);
    EXPECT_EQ(renderer->sprite, first->sprsFan[0]);
    const float stoppedAt = first->transform().localRotation();
    ASSERT_TRUE(StepUntil([&] { return renderer->sprite == first->sprsFan[1]; }, 1.0, kMs10));
    EXPECT_NEAR(since(), 0.75, 0.011);
    ASSERT_TRUE(StepUntil([&] { return renderer->sprite == first->sprsFan[2]; }, 1.0, kMs10));
    EXPECT_NEAR(since(), 0.99, 0.011);
    ASSERT_TRUE(StepUntil([&] { return Status() == GameStatus::Playing; }, 1.0, kMs10));
    EXPECT_NEAR(since(), 1.13, 0.011);
    EXPECT_EQ(first->transform().localRotation(), stoppedAt);
    EXPECT_EQ(renderer->sortingLayer, SortingLayer::Map) << "the broken fan lies on the map";
    EXPECT_EQ(ObjectsNamed("HoleCroating").size(), 0u) << "the markers go with the skill";
    // Three hits were heard; the cracked floor is gone 3.5 s after the tap.
    const auto sounds = Trace::Find("sound");
    EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(),
                            [](const auto& l) { return l["sound"] == "hammer_hit"; }),
              3);
    ASSERT_TRUE(StepUntil([&] { return ObjectsNamed("EfxVoGach").empty(); }, 4.0, kMs10));
    EXPECT_NEAR(since(), 3.5, 0.011);
    // And the broken fan stays on the floor, harmless, no longer turning.
    StepSeconds(1.0);
    EXPECT_EQ(first->transform().localRotation(), stoppedAt);
    EXPECT_TRUE(first->gameObject().activeSelf());
}

TEST_F(Hammer, ABrokenFanIsNeverOfferedOrStruckAgain) {
    PlayTwoFans();
    first->SetEnemyStatus(EnemyStatus::Die);
    Press(engine::Key::H);
    Step();
    ASSERT_EQ(Status(), GameStatus::StopBySkill);
    EXPECT_EQ(first->hammerObject(), nullptr) << "no hammer beside a broken fan";
    EXPECT_EQ(map()->holeCroating.size(), 2u) << "one fan and the hero";
    // Touching the broken fan strikes nothing, so the use is not wasted on it.
    PointerDown(World(first));
    Step(5);
    EXPECT_EQ(gm()->skillCurrent, Skill::hammer);
    EXPECT_EQ(second->status(), EnemyStatus::Normal);
    // Dragging across to the live one strikes it.
    PointerMove(World(second));
    Step();
    EXPECT_EQ(second->status(), EnemyStatus::Die);
}

TEST_F(Hammer, TheOneBladeFanBreaksSilently) {
    Play({Fan("single", {1.0f, 2.0f}, SecurityType::Quat1Canh, {"90", "1"})});
    gm()->UsedSkillHammer();
    Tap(World(Named("single")));
    ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Playing; }, 2.0));
    for (const auto& line : Trace::Find("sound")) EXPECT_NE(line["sound"], "hammer_hit");
    EXPECT_EQ(Trace::Find("guard").back()["state"], "broken");
}

// Outside the level scene (the tutorial), a multi-blade fan ends the hammer through the HUD; the
// one-blade fan always through the level controller.
TEST_F(Hammer, OutsideTheLevelSceneTheMultiBladeFanEndsTheSkillThroughTheHud) {
    struct Case {
        SecurityType type;
        std::vector<std::string> params;
        int hudEnds;
    };
    const Case cases[] = {{SecurityType::CanhQuatCong, {"1", "90"}, 1},
                          {SecurityType::Quat1Canh, {"90", "1"}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Play({Fan("fan", {0.0f, 2.0f}, c.type, c.params)});
        engine::SceneManager::Register("Tutorials", BuildLevelScene);
        engine::SceneManager::LoadScene("Tutorials");
        engine::SceneManager::ApplyPendingLoad();
        ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Playing; }, 5.0));
        auto* hud = engine::GameObject::Create("CountingHud")->AddComponent<CountingHud>();
        gm()->playUIManager = hud;
        SetStock(player().hammerBooster, 3);
        gm()->UsedSkillHammer();
        Tap(World(Named("fan")));
        ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Playing; }, 2.0));
        EXPECT_EQ(hud->ends, c.hudEnds);
        engine::Engine::Shutdown();
        RegisterScenes();
    }
}

}  // namespace
