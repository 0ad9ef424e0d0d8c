// Sharing a won level: the capture popup's still view drawn by the window backend (SDL's
// offscreen driver), the screenshot read back at chosen pixels, the picture handed to the
// desktop share sheet, and the failures that end in a warning instead of a hang.
#include <gtest/gtest.h>

#include <regex>

#include "engine/platform/screen_capture.hpp"
#include "engine/platform/share_sheet.hpp"
#include "engine/ui/text.hpp"
#include "game/capture/capture_popup.hpp"
#include "game/capture/store_house_screen_capture.hpp"
#include "game/capture/win_popup_screen_capture.hpp"
#include "support/level_fixture.hpp"
#include "support/scoped_env.hpp"
#include "support/screen_input.hpp"
#include "support/ui_fixture.hpp"

namespace {

namespace fs = std::filesystem;

using screen_input::TapIn;
using VelPlugins::WinPopup;

constexpr int kScreenW = 540;
constexpr int kScreenH = 960;
// The still view of the capture popup (see popup_templates.cpp): 65 canvas units a map unit,
// its centre 380 canvas units above the screen's.
constexpr float kViewUnit = 65.0f;
constexpr float kViewY = 380.0f;

class CaptureTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        pictures = folder / "Pictures";
        _pictures.emplace("XDG_PICTURES_DIR", pictures.c_str());
        engine::ShareSheet::Install(nullptr);  // the default desktop sheet, looked up afresh
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1.0f);
        engine::ScreenCapture::WaitForWrites();
        engine::ShareSheet::Install(nullptr);
        _pictures.reset();
        LevelTest::TearDown();
    }

    // Plays a small level in a real (offscreen) window.
    bool StartInWindow(const MapConfig& config) {
        auto backend = engine::MakeSdlBackend();
        if (!backend->Init({"test", kScreenW, kScreenH})) return false;
        engine::Backend::Install(std::move(backend));
        // Only the frames read back are drawn: the rest only let the game go on.
        if (!ui_test::ShowWindow(false)) ADD_FAILURE() << "the window to hide was not found";
        StartCustomLevel(config);
        return true;
    }

    // Takes every coin and the key.
    void Win() {
        for (Coin* coin : Coins()) {
            Vector2 at{coin->transform().localPosition().x, coin->transform().localPosition().y};
            Teleport(at);
            Step(2);
        }
        ASSERT_TRUE(StepUntil([] { return KeyObject() && KeyObject()->activeInHierarchy(); }, 2.0));
        Vector2 key{KeyObject()->transform().localPosition().x,
                    KeyObject()->transform().localPosition().y};
        Teleport(key);
        ASSERT_TRUE(StepUntil([] { return WinPopup::Exists(); }, 2.0)) << "no win popup";
        StepSeconds(1.0);  // its show motion is over
    }

    // Shows the capture popup (through the win popup's share button when the level was won,
    // else as that button does), lets it settle, then confirms with its share button.
    void ShareAndWait() {
        if (WinPopup::Exists()) {
            ASSERT_TRUE(TapIn<WinPopup>("Share"));
            Step();
            ASSERT_TRUE(CapturePopup::Exists()) << "the share button opens the capture popup";
        } else {
            ASSERT_NE(CapturePopup::Instance(), nullptr);
            CapturePopup::Instance()->Show();
        }
        StepSeconds(1.0);  // the still view's picture loads, the show motion ends
        ASSERT_TRUE(TapIn<CapturePopup>("ShareNow"));
        Step();
        // The frame is drawn and its pixels read back; the file is written beside the frame
        // loop, which the test outruns: let the write end before the share looks for it.
        Step();
        engine::ScreenCapture::WaitForWrites();
        // The share waits 1.5 s of real time, then hands the picture on or warns.
        const bool done = StepUntil(
            [] {
                auto captures = Trace::Find("capture");
                return !Trace::Find("share").empty() ||
                       (!captures.empty() && !captures[0]["written"].get<bool>());
            },
            3.0);
        ASSERT_TRUE(done) << "the share never finished";
        Step();
    }

    // A pixel of the saved screenshot at `canvas` (canvas units from the screen's centre).
    engine::Color PixelAt(const std::shared_ptr<engine::Picture>& shot, engine::Vec2 canvas) {
        const float scale = static_cast<float>(shot->width()) / 1080.0f;
        const int x = static_cast<int>(static_cast<float>(shot->width()) / 2 + canvas.x * scale);
        const int yFromTop =
            static_cast<int>(static_cast<float>(shot->height()) / 2 - canvas.y * scale);
        return shot->GetPixel(x, shot->height() - 1 - yFromTop);
    }
    // Where a point of the map is drawn in the still view.
    static engine::Vec2 InView(Vector2 map) {
        return {map.x * kViewUnit, kViewY + map.y * kViewUnit};
    }

    fs::path pictures;

private:
    std::optional<ScopedEnv> _pictures;
};

const Vector2 kHeroStart{-2.0f, -5.0f};
const Vector2 kCoin{2.0f, 4.0f};

const Vector2 kKey{0.0f, 6.0f};

// The whole road: a won level, the win popup's share button, the capture popup's share button,
// the picture on file and in the pictures folder.
TEST_F(CaptureTest, TheScreenshotShowsTheLevelAsItStartedAndIsSavedToPictures) {
    MapConfig config = OpenLevel(kHeroStart, {kCoin}, kKey);
    if (!StartInWindow(config)) GTEST_SKIP() << "no offscreen video here";
    Win();
    ASSERT_EQ(Status(), GameStatus::Win);
    ShareAndWait();

    auto captures = Trace::Find("capture");
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_TRUE(captures[0]["written"].get<bool>()) << captures[0].dump();
    EXPECT_EQ(captures[0]["file"], "screenshotmygame.png");
    ASSERT_TRUE(CapturePopup::Exists());
    EXPECT_FALSE(CapturePopup::Instance()->showing()) << "closed before the sheet opens";

    auto shot = engine::DecodePictureFile(folder / "data" / "screenshotmygame.png");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->width(), kScreenW);
    EXPECT_EQ(shot->height(), kScreenH);
    // The map: its outer wall ring is black, its floor is not.
    engine::Color wall = PixelAt(shot, InView({-4.4f, 0.0f}));
    engine::Color floor = PixelAt(shot, InView({-3.5f, -2.0f}));
    EXPECT_LT(wall.r + wall.g + wall.b, 0.1f);
    EXPECT_GT(floor.r + floor.g + floor.b, 0.15f);
    // The coin: gold.
    engine::Color coin = PixelAt(shot, InView(kCoin));
    EXPECT_GT(coin.r, 0.6f);
    EXPECT_GT(coin.r, coin.b + 0.3f);
    // The hero at its start, not where it won (at the key): its blue hood (the floor is grey).
    engine::Color hero = PixelAt(shot, InView({kHeroStart.x, kHeroStart.y - 0.2f}));
    engine::Color walkedTo = PixelAt(shot, InView({kKey.x, kKey.y - 0.2f}));
    EXPECT_GT(hero.b, 0.3f);
    EXPECT_GT(hero.b, hero.r + 0.1f);
    EXPECT_LT(walkedTo.b, walkedTo.r + 0.1f);
    // The copy of the win panel under the view, and none of the buttons the popup had: where
    // the share button was, the plain panel.
    auto* copy = CapturePopup::Instance()->WPSC;
    EXPECT_EQ(copy->tmeshScore->text(), "Your Earned: + 100");
    EXPECT_EQ(copy->tmeshLevel->text(), "CHALLENGE <color=red><size=39>1</size></color>");
    EXPECT_FALSE(copy->tmeshRank->text().empty());
    engine::Color underShare = PixelAt(shot, {200.0f, -805.0f});
    EXPECT_LT(std::fabs(underShare.r - underShare.b), 0.2f) << "no gold share button";
    EXPECT_EQ(Status(), GameStatus::Win);
    EXPECT_TRUE(WinPopup::Exists()) << "the win popup stays";

    // The share sheet kept a copy in the pictures folder, named after the level and the date.
    auto shares = Trace::Find("share");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_TRUE(shares[0]["shared"].get<bool>()) << shares[0].dump();
    const std::string saved = shares[0]["saved_as"];
    EXPECT_TRUE(
        std::regex_match(saved, std::regex(R"(nightshift-level-1-\d{4}-\d\d-\d\d-\d{6}\.png)")))
        << saved;
    EXPECT_TRUE(fs::exists(pictures / saved));
    EXPECT_EQ(fs::file_size(pictures / saved),
              fs::file_size(folder / "data" / "screenshotmygame.png"));
    EXPECT_NE(CapturePopup::WhereLine().find("Pictures"), std::string::npos);
}

// The capture popup's back button leaves the win popup as it was, with nothing shared; the
// share waits real time, so it goes on when the game's time stands still.
TEST_F(CaptureTest, BackSharesNothingAndAShareGoesOnAtTimeScaleZero) {
    MapConfig config = OpenLevel(kHeroStart, {kCoin}, kKey);
    if (!StartInWindow(config)) GTEST_SKIP() << "no offscreen video here";
    Win();
    ASSERT_TRUE(TapIn<WinPopup>("Share"));
    StepSeconds(1.0);
    ASSERT_TRUE(TapIn<CapturePopup>("Back"));
    StepSeconds(1.0);
    EXPECT_FALSE(CapturePopup::Exists());
    EXPECT_TRUE(WinPopup::Exists());
    EXPECT_TRUE(Trace::Find("capture").empty());

    engine::Time::SetTimeScale(0.0f);
    ShareAndWait();
    engine::Time::SetTimeScale(1.0f);
    auto shares = Trace::Find("share");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_TRUE(shares[0]["shared"].get<bool>()) << shares[0].dump();
}

// Each way a share can fail ends in one warning, the popup closed and nothing else touched.
TEST_F(CaptureTest, AShareThatCannotBeWrittenWarnsAndLosesNothing) {
    struct Case {
        const char* name;
        bool window;
        bool screenshotFolderBroken;
        bool picturesFolderBroken;
        const char* warning;
    };
    const Case cases[] = {
        {"headless: nothing drawn", false, false, false, "Could not save the picture!"},
        {"data folder not writable", true, true, false, "Could not save the picture!"},
        {"pictures folder not writable", true, false, true, "Could not share the picture!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // A folder under a plain file can never be made, whoever runs the test.
        std::ofstream(folder / "blocker") << "x";
        if (c.screenshotFolderBroken) SetServicesDataFolder(folder / "blocker" / "data");
        if (c.picturesFolderBroken) {
            engine::ShareSheet::Install(
                std::make_unique<engine::DesktopShareSheet>(folder / "blocker" / "Pictures"));
        }
        MapConfig config = OpenLevel(kHeroStart, {kCoin}, {0.0f, 6.0f});
        if (c.window) {
            if (!StartInWindow(config)) GTEST_SKIP() << "no offscreen video here";
        } else {
            StartCustomLevel(config);
        }
        const std::string before = player().ToJsonText();
        ShareAndWait();
        std::vector<std::string> warnings;
        for (const auto& line : Trace::Find("popup")) {
            if (line["popup"] == "warning") warnings.push_back(line["text"]);
        }
        EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
        EXPECT_TRUE(!CapturePopup::Exists() || !CapturePopup::Instance()->showing());
        EXPECT_EQ(player().ToJsonText(), before);
        EXPECT_EQ(Status(), GameStatus::Playing) << "play is untouched";
        EXPECT_FALSE(fs::exists(pictures)) << "no picture appears anywhere";
    }
}

TEST_F(CaptureTest, TheStillViewKeepsGuardsAtTheirStartAndBuildsAgainOnEachShow) {
    MapConfig config = OpenLevel(kHeroStart, {kCoin, {-2.0f, 3.0f}}, {0.0f, 6.0f});
    config.spawnSecurityConfigs.emplace_back(SecurityType::Red, "walker", 1.5f,
                                             std::vector<Vector2>{{3.0f, 0.0f}, {-3.0f, 0.0f}},
                                             Vector2{0.0f, 0.0f}, std::vector<std::string>{});
    StartCustomLevel(config);
    CapturePopup::Instance()->Show();
    Step(60);
    auto* view = CapturePopup::Instance()->SHSC;
    std::vector<Security*> guards;
    view->gameObject().GetComponentsInChildren(guards, true);
    ASSERT_EQ(guards.size(), 1u);
    EXPECT_FALSE(guards[0]->enabled());
    EXPECT_EQ(guards[0]->transform().localPosition().x, 0.0f) << "it does not walk its route";
    std::vector<Hero*> heroes;
    view->gameObject().GetComponentsInChildren(heroes, true);
    ASSERT_EQ(heroes.size(), 1u);
    EXPECT_EQ(heroes[0]->transform().localPosition().x, kHeroStart.x);
    EXPECT_EQ(heroes[0]->transform().localPosition().y, kHeroStart.y);
    std::vector<Coin*> coins;
    view->gameObject().GetComponentsInChildren(coins, false);
    EXPECT_EQ(coins.size(), 2u);
    EXPECT_EQ(hero(), gm()->mainHero) << "the level's own hero is untouched";

    // Shown again: built again from the record, not doubled.
    CapturePopup::Instance()->Show();
    Step(3);
    guards.clear();
    heroes.clear();
    coins.clear();
    view->gameObject().GetComponentsInChildren(guards, true);
    view->gameObject().GetComponentsInChildren(heroes, true);
    view->gameObject().GetComponentsInChildren(coins, false);
    EXPECT_EQ(guards.size(), 1u);
    EXPECT_EQ(heroes.size(), 1u);
    EXPECT_EQ(coins.size(), 2u);
}

// The win panel copy's buttons leave the level as the win popup's do, with every popup
// closed; its next button plays the same level again.
TEST_F(CaptureTest, TheWinPanelCopyLeavesWithoutAdvancingTheLevel) {
    struct Case {
        const char* name;
        void (WinPopupScreenCapture::*press)();
        std::string_view scene;
        bool sameLevel;
    };
    const Case cases[] = {
        // Home then chooses the first level not won, as it always does.
        {"home", &WinPopupScreenCapture::Home, Const::HomeScene, false},
        {"next level", &WinPopupScreenCapture::NextLevel, Const::GamePlayScene, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StartCustomLevel(OpenLevel(kHeroStart, {kCoin}, kKey));
        Win();
        ASSERT_TRUE(TapIn<WinPopup>("Share"));
        StepSeconds(1.0);
        ASSERT_TRUE(CapturePopup::Exists());
        const int level = player().MapPlay.level;
        (CapturePopup::Instance()->WPSC->*c.press)();
        StepSeconds(1.0);
        EXPECT_EQ(engine::SceneManager::ActiveSceneName(), c.scene);
        if (c.sameLevel) {
            EXPECT_EQ(player().MapPlay.level, level);
        }
        EXPECT_FALSE(WinPopup::Exists());
        EXPECT_FALSE(CapturePopup::Exists());
    }
}

}  // namespace
