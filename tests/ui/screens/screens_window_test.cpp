// Every screen and popup drawn in a real window at the two reference sizes. Each must draw
// over what is behind it and dim the rest with the backdrop. With NIGHTSHIFT_GALLERY set to a
// folder, the pictures are kept there to be looked at.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "common/palette.hpp"
#include "engine/core/scene.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "game/progress/player_data.hpp"
#include "scenes/scenes.hpp"
#include "services/ads_manager.hpp"
#include "services/analytics_manager.hpp"
#include "services/attribution_manager.hpp"
#include "services/desktop/desktop_ad_service.hpp"
#include "services/desktop/desktop_review_service.hpp"
#include "services/rate.hpp"
#include "services/services_config.hpp"
#include "support/ui_fixture.hpp"
#include "ui/popups/pause_popup.hpp"
#include "ui/popups/result_popups.hpp"
#include "ui/popups/save_me_popup.hpp"
#include "ui/screens/home_ui_manager.hpp"

namespace {

using namespace VelPlugins;

// Fixture whose parameter is the window width. Each run gets its own preferences folder and a
// default services config, and TearDown puts the global services and player data back. The tests
// open a window, load a scene, step the engine by hand with Frames, then call Shot. Brightness and
// PixelAt read the picture taken by the last successful Shot, so a value wanted for later
// comparison has to be saved before the next one.
class ScreensInAWindow : public WindowTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The process id and the width keep parallel runs and the two sizes from sharing a folder.
        folder =
            std::filesystem::temp_directory_path() /
            ("nightshift-screens-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
        std::filesystem::remove_all(folder);
        // Closes whatever store is still open, so that the preferences used from here on live in
        // the new folder.
        engine::PlayerPrefs::Close();
        ASSERT_TRUE(engine::PlayerPrefs::Open(folder));
        SetServicesDataFolder(folder);
        ServicesConfig::SetCurrent({});
        if (const char* g = std::getenv("NIGHTSHIFT_GALLERY")) gallery = g;
    }
    // Runs after a skip or a failed ASSERT too, so the global state is undone here and not at the
    // end of each test. The preferences are closed before their folder is deleted.
    void TearDown() override {
        WindowTest::TearDown();
        AdsManager::UseService(nullptr);
        Rate::UseService(nullptr);
        PlayerData::Instance.reset();
        engine::PlayerPrefs::Close();
        ServicesConfig::Reset();
        SetServicesDataFolder({});
        std::filesystem::remove_all(folder);
    }
    // Advances the engine by n fixed steps of a sixtieth of a second, so 120 frames are two
    // seconds of engine time however long they take to run.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(1.0 / 60.0);
    }
    // Captures the screen as `name`; true when it could be read back.
    bool Shot(const std::string& name) {
        if (!Capture()) return false;
        if (!gallery.empty()) {
            std::filesystem::create_directories(gallery);
            // The width goes into the name so the two sizes don't overwrite each other: "win" at
            // 540 becomes win-540.png. A picture from an earlier run is replaced; without that
            // option the copy would fail.
            std::filesystem::copy_file(_file,
                                       gallery / (name + "-" + std::to_string(GetParam()) + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return true;
    }
    // Sum of the three colour channels, alpha left out.
    float Brightness(float x, float y) const {
        const engine::Color c = PixelAt(x, y);
        return c.r + c.g + c.b;
    }
    std::filesystem::path folder;
    std::filesystem::path gallery;
};

TEST_P(ScreensInAWindow, EveryPopupDrawsOverTheHomeScreenAndDimsIt) {
    const int w = GetParam();
    // 540 gives 960 and 1080 gives 1920, both without a remainder.
    const int h = w * 16 / 9;
    if (!OpenWindow(w, h)) GTEST_SKIP() << "no window here";
    // Only the captured frames are drawn: the frames between them let the popups open and close.
    ASSERT_TRUE(ShowWindow(false));
    // The test keeps its own pointer to the service, to look at the card and close it further
    // down.
    auto ads = std::make_shared<DesktopAdService>(DesktopAdSettings{});
    AdsManager::UseService(ads);
    auto review = std::make_shared<DesktopReviewService>();
    Rate::UseService(review);
    RegisterScenes();
    engine::SceneManager::LoadScene("Home");
    engine::SceneManager::ApplyPendingLoad();
    Frames(120);
    ASSERT_TRUE(Shot("home"));
    // A point of the home screen away from the popups' panels, and the middle of the screen.
    const float side = w * 0.03f;
    const float sideY = h * 0.5f;
    const float homeSide = Brightness(side, sideY);
    const engine::Color homeMiddle = PixelAt(w * 0.5f, h * 0.5f);

    // The popup is opened through a function so that it appears only when its turn comes, after
    // the one before has been hidden.
    struct Case {
        const char* name;
        std::function<BasePopup*()> open;
    };
    const std::vector<Case> cases = {
        {"warning",
         [] {
             auto* p = PopupWarning::Instance();
             p->Show("Please check internet connection.");
             return p;
         }},
        {"pause",
         [] {
             auto* p = PausePopup::Instance();
             p->Show();
             return p;
         }},
        {"saveme",
         [] {
             auto* p = SaveMePopup::Instance();
             p->Show();
             return p;
         }},
        {"win",
         [] {
             auto* p = WinPopup::Instance();
             p->Show();
             return p;
         }},
        {"lose",
         [] {
             auto* p = LosePopup::Instance();
             p->Show();
             return p;
         }},
        {"complete",
         [] {
             auto* p = CompletePopup::Instance();
             p->ShowAllLevelsWon();
             return p;
         }},
        {"quit",
         [] {
             auto* p = QuitPopup::Instance();
             p->Show();
             return p;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BasePopup* popup = c.open();
        ASSERT_NE(popup, nullptr);
        Frames(50);
        ASSERT_TRUE(Shot(c.name));
        // A home brightness of 1.5 must fall below 1.07. The added 0.02 keeps the strict
        // comparison passable where the home screen is already black.
        EXPECT_LT(Brightness(side, sideY), homeSide * 0.7f + 0.02f)
            << "the backdrop dims the screen";
        EXPECT_FALSE(Near(PixelAt(w * 0.5f, h * 0.5f), homeMiddle, 0.02f)) << "the panel is drawn";
        popup->Hide();
        // Time for the popup to close, so it isn't in the next case's picture.
        Frames(40);
        // Back to normal speed whatever the popup left behind, or the next case's frames would
        // cover a different length of game time.
        engine::Time::SetTimeScale(1.0f);
    }

    // The level list.
    HomeUIManager::_this->ShowLevel();
    Frames(60);
    ASSERT_TRUE(Shot("levels"));
    HomeUIManager::_this->HideLevel();

    // The desktop cards and the rating dialog, over everything.
    Frames(200);
    AdsManager::_this()->ShowInter();
    Frames(10);
    // Checked before the capture, so a missing card fails here and not as a picture of the bare
    // screen.
    ASSERT_TRUE(ads->card().has_value());
    ASSERT_TRUE(Shot("ad_interstitial"));
    Frames(150);
    ads->CloseCard();
    Frames(120);
    // The reward callback is empty because only the picture matters here.
    AdsManager::_this()->ShowReward(RewardSource::Saveme, [] {});
    Frames(60);
    ASSERT_TRUE(Shot("ad_rewarded"));
    ads->CloseCard();
    Frames(5);
    Rate::Find()->Review();
    Frames(5);
    ASSERT_TRUE(review->dialogOpen());
    ASSERT_TRUE(Shot("rate"));
    review->Answer(0);
    Frames(5);
}

TEST_P(ScreensInAWindow, TheHudDrawsOverTheLevel) {
    const int w = GetParam();
    if (!OpenWindow(w, w * 16 / 9)) GTEST_SKIP() << "no window here";
    ASSERT_TRUE(ShowWindow(false));  // the level starts undrawn; the capture draws it
    RegisterScenes();
    // Set before the scene loads, so it is in place for the whole start-up.
    GameLaunch::startLevel = 3;
    engine::SceneManager::LoadScene("Home");
    engine::SceneManager::ApplyPendingLoad();
    Frames(200);
    // This is static state that would carry over into the next test. It is cleared before the
    // capture is asserted, so a failed capture can't leave it set.
    GameLaunch::startLevel.reset();
    ASSERT_TRUE(Shot("hud"));
    // The clock's white digits across the middle of the top bar.
    const float scale = static_cast<float>(w) / 1080.0f;
    // The digits' exact place isn't known, so the brightest pixel along one row stands for them.
    // At width 540 the scale is 0.5, and the scan runs from x 216 to 324 at y 28.
    float brightest = 0.0f;
    for (float x = 0.4f * w; x < 0.6f * w; x += 1.0f)
        brightest = std::max(brightest, Brightness(x, 56.0f * scale));
    EXPECT_GT(brightest, 2.6f) << "the clock is drawn";
}

// Widths only; each test works out the 16:9 portrait height itself.
INSTANTIATE_TEST_SUITE_P(Sizes, ScreensInAWindow, ::testing::Values(540, 1080));

}  // namespace
