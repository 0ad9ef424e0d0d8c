/*
 * Checks how popups stack, draw and close, using tiny popup types built from registered templates
 * and a manager made new for each test. A first Instance() call builds the popup, Show() puts it
 * on the manager's stack, and Hide() takes it off again after a 0.5 s wait. The tests read the
 * outcome in three views of the manager: the stack, the sort orders and the children of the popup
 * parent. Time moves in explicit steps, so checks made just before and just after a wait pin down
 * its length.
 */
#include <string>
#include <vector>

#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/tween/opacity_group.hpp"
#include "support/engine_fixture.hpp"
#include "ui/popups/animation_popup.hpp"
#include "ui/popups/popup_manager_vel.hpp"
#include "ui/popups/singleton_popup.hpp"

namespace {

using VelPlugins::AnimationPopup;
using VelPlugins::BasePopup;
using VelPlugins::PopupManagerVel;
using VelPlugins::SingletonPopup;

// Each type passes itself to the template, so each has its own Instance() and Exists(). The bodies
// stay empty because the tests need only the shared popup behaviour.
struct PopupA : SingletonPopup<PopupA> {};
struct PopupB : SingletonPopup<PopupB> {};
struct PopupC : SingletonPopup<PopupC> {};
struct NoTemplate : SingletonPopup<NoTemplate> {};

// The alpha starts at 0, so a later value above 0 shows that the popup's motion has begun.
template <class T>
engine::GameObject* MakePopup(const char* name) {
    auto* go = engine::GameObject::Create(name);
    go->AddComponent<engine::OpacityGroup>()->alpha = 0.0f;
    go->AddComponent<AnimationPopup>();
    go->AddComponent<T>();
    return go;
}

// The manager with three popup templates; two plain children already under the popup parent
// (so creation positions are not 0), then the backdrop.
class PopupFramework : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The strings here must match those given to RegisterTemplate below, which tie each popup
        // type to the function that builds it. NoTemplate is left out on purpose.
        engine::Templates::Register("Test/PopupA", [] { return MakePopup<PopupA>("PopupA"); });
        engine::Templates::Register("Test/PopupB", [] { return MakePopup<PopupB>("PopupB"); });
        engine::Templates::Register("Test/PopupC", [] { return MakePopup<PopupC>("PopupC"); });
        manager = PopupManagerVel::Build();
        PopupManagerVel::RegisterTemplate<PopupA>(*manager, "Test/PopupA");
        PopupManagerVel::RegisterTemplate<PopupB>(*manager, "Test/PopupB");
        PopupManagerVel::RegisterTemplate<PopupC>(*manager, "Test/PopupC");
        Step();
    }
    // The templates are cleared so that their names do not carry over into the next test.
    void TearDown() override {
        EngineTest::TearDown();
        engine::Templates::Clear();
    }

    // The names of the popup parent's children, in drawing order; the backdrop as "#" when on
    // and "(#)" when off.
    std::vector<std::string> Children() const {
        std::vector<std::string> out;
        for (engine::Transform* c : manager->parent->children()) {
            const engine::GameObject& go = c->gameObject();
            // The backdrop is told apart by its address, not its name.
            if (&go == manager->transparent) {
                out.push_back(go.activeSelf() ? "#" : "(#)");
            } else {
                out.push_back(go.name());
            }
        }
        return out;
    }
    std::vector<std::string> Stack() const {
        std::vector<std::string> out;
        // A dead entry comes out as "?", so it fails the comparison instead of being dereferenced.
        for (const auto& p : manager->popupStacks) out.push_back(p ? p->gameObject().name() : "?");
        return out;
    }
    std::vector<int> Orders() const {
        std::vector<int> out;
        // -9 marks a dead entry; it differs from the orders the tests expect.
        for (const auto& p : manager->popupStacks) out.push_back(p ? p->mSortOrder : -9);
        return out;
    }

    PopupManagerVel* manager = nullptr;
};

TEST_F(PopupFramework, AFirstPopupGoesOnTopWithTheBackdropJustUnderIt) {
    PopupA* a = PopupA::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mSortOrder, 1) << "made after the backdrop";
    int shown = 0;
    a->Show([&] { ++shown; }, true, {});
    EXPECT_EQ(Stack(), std::vector<std::string>{"PopupA"});
    EXPECT_EQ(a->mSortOrder, 2) << "its order grows by one on a fresh show (placed last)";
    EXPECT_EQ(Children(), (std::vector<std::string>{"#", "PopupA"}));
    EXPECT_TRUE(manager->hasPopupShowing);
    // 0.45 s and then 0.1 s more put one check on each side of the 0.5 s wait.
    StepSeconds(0.45);
    EXPECT_EQ(shown, 0);
    StepSeconds(0.1);
    EXPECT_EQ(shown, 1) << "the show callback runs when the 0.5 s wait ends";
    EXPECT_EQ(PopupA::Instance(), a) << "the accessor finds the live copy";
}

TEST_F(PopupFramework, HidingTheOnlyPopupDestroysItAndSwitchesTheBackdropOff) {
    PopupA* a = PopupA::Instance();
    a->Show();
    StepSeconds(0.6);
    // Moved off its default, so that the check below proves that closing the last popup puts the
    // order back.
    manager->SetSortingOrder(40);
    int hidden = 0;
    a->Hide([&] { ++hidden; });
    // Hide() clears the shown state at once, while leaving the stack, the callback and the
    // destruction come when the wait ends.
    EXPECT_FALSE(a->IsShowed());
    EXPECT_EQ(Stack(), std::vector<std::string>{"PopupA"}) << "still on the stack while it hides";
    StepSeconds(0.45);
    EXPECT_EQ(hidden, 0);
    StepSeconds(0.1);
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(Stack().empty());
    EXPECT_EQ(Children(), std::vector<std::string>{"(#)"});
    EXPECT_FALSE(manager->hasPopupShowing);
    EXPECT_EQ(manager->sortingOrder(), manager->defaultSortingOrder);
    // Exists() has to be asked before Instance(), which would build a new copy and make the answer
    // true.
    EXPECT_FALSE(PopupA::Exists());
    PopupA* again = PopupA::Instance();
    EXPECT_NE(again, nullptr);
    EXPECT_FALSE(again->IsShowed()) << "the next access makes a fresh copy";
}

TEST_F(PopupFramework, HidingTheTopOfTwoLeavesTheBackdropUnderTheOther) {
    PopupA::Instance()->Show();
    PopupB::Instance()->Show();
    // The backdrop sits under the top popup only, so it also covers the popup below.
    EXPECT_EQ(Children(), (std::vector<std::string>{"PopupA", "#", "PopupB"}));
    StepSeconds(0.6);
    PopupB::Instance()->Hide();
    StepSeconds(0.6);
    EXPECT_EQ(Children(), (std::vector<std::string>{"#", "PopupA"}));
    EXPECT_TRUE(manager->hasPopupShowing);
}

TEST_F(PopupFramework, ShowingWithoutOverlayHidesTheOthersFirst) {
    PopupA::Instance()->Show();
    PopupB::Instance()->Show();
    StepSeconds(0.6);
    PopupC* c = PopupC::Instance();
    // The false turns the overlay off, so both popups on the stack are hidden first.
    c->Show({}, false, {});
    EXPECT_EQ(Stack(), std::vector<std::string>{"PopupC"});
    EXPECT_FALSE(PopupA::Instance()->IsShowed());
    EXPECT_FALSE(PopupB::Instance()->IsShowed());
    auto* group = c->GetComponent<engine::OpacityGroup>();
    // Two hidden popups make a wait of 2 x 0.5 = 1.0 s. At 0.95 s nothing has moved; at 1.15 s the
    // alpha is rising.
    StepSeconds(0.95);
    EXPECT_EQ(group->alpha, 0.0f) << "its motion waits 0.5 s for each popup hidden";
    StepSeconds(0.2);
    EXPECT_GT(group->alpha, 0.0f);
}

TEST_F(PopupFramework, ShowingALowerPopupAgainLiftsItAndRenumbersTheStack) {
    PopupA* a = PopupA::Instance();
    PopupB* b = PopupB::Instance();
    PopupC* c = PopupC::Instance();
    a->Show();
    b->Show();
    c->Show();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"PopupA", "PopupB", "PopupC"}));
    // Numbered on from the lowest of the popups that stay below.
    const int lowest = b->mSortOrder;
    StepSeconds(0.6);
    a->Show();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"PopupB", "PopupC", "PopupA"}));
    // With the first popup lifted off the bottom, PopupB is the lowest that stays. It keeps its
    // number, PopupC gets the next one and PopupA the one after that.
    EXPECT_EQ(Orders(), (std::vector<int>{lowest, lowest + 1, lowest + 2}));
    EXPECT_EQ(Children().back(), "PopupA") << "drawn over the others";
    EXPECT_TRUE(a->IsShowed());
}

TEST_F(PopupFramework, APopupOpenedWhileAnotherAnimatesDrawsOverIt) {
    PopupA::Instance()->Show();
    StepSeconds(0.2);  // A is halfway through its motion
    PopupB::Instance()->Show();
    StepSeconds(0.6);
    EXPECT_EQ(Children(), (std::vector<std::string>{"PopupA", "#", "PopupB"}));
    EXPECT_FLOAT_EQ(PopupA::Instance()->GetComponent<engine::OpacityGroup>()->alpha, 1.0f)
        << "the first one still finishes its motion";
}

TEST_F(PopupFramework, CloseAllHidesOnlyTheTopAndDropsTheBackdropAtOnce) {
    PopupA::Instance()->Show();
    PopupB::Instance()->Show();
    PopupC::Instance()->Show();
    // No frame is stepped before the checks, so the backdrop is already off while PopupC is still
    // hiding.
    manager->CloseAllPopup();
    EXPECT_TRUE(PopupA::Instance()->IsShowed());
    EXPECT_TRUE(PopupB::Instance()->IsShowed());
    EXPECT_FALSE(PopupC::Instance()->IsShowed());
    EXPECT_FALSE(manager->transparent->activeSelf());
}

TEST_F(PopupFramework, SequenceHideAnswersWhetherThePopupStackHoldsOne) {
    EXPECT_FALSE(manager->SequenceHidePopup());
    EXPECT_FALSE(manager->transparent->activeSelf());
    PopupA::Instance()->Show();
    // True means that a popup was on the stack and has been told to hide. Once its wait is over
    // the stack is empty and the answer is false again.
    EXPECT_TRUE(manager->SequenceHidePopup());
    EXPECT_FALSE(PopupA::Instance()->IsShowed());
    StepSeconds(0.6);
    EXPECT_FALSE(manager->SequenceHidePopup());
}

TEST_F(PopupFramework, PopupWaitsRunWhileTheGameIsPaused) {
    engine::Time::SetTimeScale(0.0f);
    int shown = 0;
    int hidden = 0;
    PopupA* a = PopupA::Instance();
    a->Show([&] { ++shown; }, true, {});
    // At time scale 0 a wait on game time would not end, so reaching both callbacks shows that
    // popups run on real time.
    StepSeconds(0.6);
    EXPECT_EQ(shown, 1);
    EXPECT_FLOAT_EQ(a->GetComponent<engine::OpacityGroup>()->alpha, 1.0f);
    a->Hide([&] { ++hidden; });
    StepSeconds(0.6);
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(Stack().empty());
}

TEST_F(PopupFramework, AQueuedPopupWaitsUntilTheShowingOneStartsToHide) {
    PopupA::Instance()->Show();
    PopupB* b = PopupB::Instance();
    int prepared = 0;
    b->Queue([&] { ++prepared; });
    EXPECT_FALSE(b->gameObject().activeSelf());
    EXPECT_FALSE(b->IsShowed());
    PopupA::Instance()->Hide();
    // No step lies between Hide() and these checks: the queued popup's callback and its show both
    // happen inside the call, without waiting for the first popup to finish hiding.
    EXPECT_EQ(prepared, 1);
    EXPECT_TRUE(b->IsShowed());
    EXPECT_TRUE(b->gameObject().activeSelf());
}

TEST_F(PopupFramework, AClassWithoutATemplateHasNoPopup) {
    EXPECT_EQ(NoTemplate::Instance(), nullptr);
}

TEST_F(PopupFramework, TheManagerAndItsPopupsOutliveASceneLoad) {
    engine::SceneManager::Register("Other", [] {});
    PopupManagerVel* before = manager;
    PopupA* a = PopupA::Instance();
    a->Show();
    engine::SceneManager::LoadScene("Other");
    // The hide starts right after the load is asked for, so its wait is still running as the scene
    // changes.
    a->Hide();
    StepSeconds(0.6);
    EXPECT_EQ(PopupManagerVel::Instance(), before);
    EXPECT_TRUE(Stack().empty()) << "the hide finished in the new scene";
    // The registry outlasts the test body, so "Other" is removed for the tests that follow.
    engine::SceneManager::ClearRegistry();
}

}  // namespace
