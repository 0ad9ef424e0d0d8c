// Starting a level: what the controller and the map build before play, the switch to Playing,
// the start sound and the delayed music, and the levels that never start.
#include "support/screen_input.hpp"
#include "ui/screens/home_ui_manager.hpp"
#include <climits>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "game/play/death_replay.hpp"
#include "services/ads_manager.hpp"
#include "services/analytics_manager.hpp"
#include "support/level_fixture.hpp"

namespace {

// Drives a level from its record up to the first moments of play and watches the result through
// the scene objects, the trace lines and the captured log. The tests write a level file or player
// record first, then load the scene and step the game until the status they expect. Good levels
// must reach Playing with their sound, music and analytics in order, while a missing or damaged
// one must stay in Prepair with a reason in loadError and one level_error line. The trace and the
// log are shared by the whole program, so the order of setting up, loading and stepping matters.
class LevelStart : public LevelTest {
protected:
    // Builds an equal record at every call, which lets a test compare the loaded level with a new
    // Level(). The guard and the fan are of different security types, so both of the map's lists
    // get an entry.
    static MapConfig Level() {
        MapConfig config = OpenLevel({0.5f, 1.5f}, {{2.0f, 1.0f}, {-2.0f, 0.5f}}, {-3.0f, 2.0f});
        config.spawnSecurityConfigs.push_back(StandingGuard({1.0f, -0.25f}));
        config.spawnSecurityConfigs.emplace_back(SecurityType::Quat1Canh, "fan", 0.0f,
                                                 std::vector<Vector2>{}, Vector2{-1.0f, 2.0f},
                                                 std::vector<std::string>{"90", "1"});
        return config;
    }
    // A line without the key reads as an empty string, so it is left out whenever the wanted value
    // is not empty.
    static std::vector<nlohmann::json> Events(const std::string& event, const std::string& key,
                                              const std::string& value) {
        std::vector<nlohmann::json> out;
        for (auto& line : Trace::Find(event)) {
            if (line.value(key, "") == value) out.push_back(line);
        }
        return out;
    }
    // The trace holds milliseconds, while the tests compare seconds.
    static double Seconds(const nlohmann::json& line) {
        return line["time_ms"].get<double>() / 1000.0;
    }
    // Only the test's own folder holds level files; the other contents of a folder with the
    // shipped levels (sounds, pictures) are linked in.
    void UseOnlyTestLevels() {
        namespace fs = std::filesystem;
        // The shipped MapConfig is kept out only if the test's own folder already has one, because
        // existing names are not linked over. Call this after a level file has been written.
        const fs::path own = folder / "assets";
        std::vector<fs::path> roots{own};
        for (const auto& root : shippedRoots()) {
            // A root without level files can be used whole; one that has them is replaced by links
            // to its other folders.
            if (!fs::exists(root / "MapConfig")) {
                roots.push_back(root);
                continue;
            }
            for (const auto& entry : fs::directory_iterator(root)) {
                const fs::path link = own / entry.path().filename();
                // Only folders are linked, so files lying directly in such a root are not found.
                if (entry.is_directory() && !fs::exists(link)) {
                    fs::create_directory_symlink(entry.path(), link);
                }
            }
        }
        engine::Resources::SetRoots(roots);
    }
};

// Positions are compared exactly, which works because the values checked here, such as 0.5 and
// -0.25, have exact float forms and should be copied without arithmetic.
TEST_F(LevelStart, BuildsTheLevelFromItsRecord) {
    StartCustomLevel(Level(), 3);
    EXPECT_EQ(gm()->mapConfig, Level());
    EXPECT_EQ(hero()->transform().parent(), &map()->transform());
    EXPECT_EQ(HeroPos().x, 0.5f);
    EXPECT_EQ(HeroPos().y, 1.5f);
    EXPECT_EQ(gm()->heroRevineRequestTime, 0);
    EXPECT_EQ(gm()->timeInGame, 240);

    const std::vector<Coin*> coins = Coins();
    ASSERT_EQ(coins.size(), 2u);
    // Coins must hang under the same parent as the hidden template, and their order must follow
    // the record: the second one is at (-2, 0.5).
    EXPECT_EQ(coins[0]->transform().parent(), map()->coinType1->transform().parent());
    EXPECT_EQ(coins[1]->transform().localPosition().x, -2.0f);
    EXPECT_EQ(coins[1]->transform().localPosition().y, 0.5f);
    EXPECT_TRUE(coins[0]->gameObject().activeSelf());
    EXPECT_FALSE(map()->coinType1->activeSelf()) << "the template stays hidden";

    // The record's single security list is split by type into guards and fans, while ssc keeps the
    // whole list in its first order.
    ASSERT_EQ(map()->secuMonster.size(), 1u);
    ASSERT_EQ(map()->secuFan.size(), 1u);
    EXPECT_EQ(map()->secuMonster[0]->transform().parent(), &map()->transform());
    EXPECT_EQ(map()->secuMonster[0]->transform().localPosition().y, -0.25f);
    EXPECT_EQ(map()->secuFan[0]->transform().localPosition().x, -1.0f);
    EXPECT_EQ(map()->ssc, Level().spawnSecurityConfigs);

    const auto plays = Trace::Find("analytics");
    ASSERT_FALSE(plays.empty());
    // Level_play has to be the first analytics event of the play, and its level is sent as text,
    // not as a number.
    EXPECT_EQ(plays[0]["name"], "Level_play");
    EXPECT_EQ(plays[0]["params"]["level"], "3");
    EXPECT_FALSE(AdsManager::_this()->bannerVisible());
}

TEST_F(LevelStart, PlayStartsWithTheStartSoundAndTheMusic2464SecondsLater) {
    StartCustomLevel(Level());
    const auto playing = Events("status", "status", "Playing");
    ASSERT_EQ(playing.size(), 1u);
    const auto start = Events("sound", "sound", "startGame");
    ASSERT_EQ(start.size(), 1u);
    // Comparing frame numbers shows that the sound belongs to the very step that switches to
    // Playing.
    EXPECT_EQ(start[0]["frame"], playing[0]["frame"]);

    ASSERT_TRUE(StepUntil([] { return !Events("music", "action", "play").empty(); }, 4.0));
    const double music = Seconds(Events("music", "action", "play")[0]);
    // The delay can only be noticed at a step, so the music may be up to one frame late; the tiny
    // extra allows for rounding.
    EXPECT_NEAR(music - Seconds(playing[0]), 2.464, kFrame + 1e-6);
}

TEST_F(LevelStart, APauseHoldsTheMusicBack) {
    StartCustomLevel(Level());
    // Unscaled time runs on through the pause, so it can show how long the player really waited.
    const double startReal = engine::Time::unscaledTime();
    StepSeconds(1.0);
    engine::Time::SetTimeScale(0.0f);
    StepSeconds(10.0);
    EXPECT_TRUE(Events("music", "action", "play").empty());
    engine::Time::SetTimeScale(1.0f);
    ASSERT_TRUE(StepUntil([] { return !Events("music", "action", "play").empty(); }, 4.0));
    // One second passes before the pause and 1.464 after it, so 1 + 10 + 1.464 = 12.464 s of real
    // time. Two frames are allowed, as both stretches are made of whole steps.
    EXPECT_NEAR(engine::Time::unscaledTime() - startReal, 12.464, 2 * kFrame);
}

TEST_F(LevelStart, NoMusicWhenTheLevelEndsBeforeItsDelay) {
    StartCustomLevel(Level());
    // This is the place of the standing guard in Level().
    Teleport({1.0f, -0.25f});  // onto the guard at once
    // Skipping the replay of the catch, the loss comes before the music would start.
    ASSERT_TRUE(StepUntil([] { return DeathReplay::Showing(); }, 4.0));
    Press(engine::Key::Space);
    ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Lose; }, 0.2));
    // Steps on past the 2.464 s mark, so music still waiting from the start would show up in the
    // trace.
    StepSeconds(2.0);
    EXPECT_TRUE(Events("music", "action", "play").empty())
        << "the music asked for at the start must not begin after the loss";
}

TEST_F(LevelStart, ALevelFileThatIsMissingLeavesTheLevelInPrepair) {
    WriteLevelFile(Level(), 5);  // the only level file, but not level 0's
    UseOnlyTestLevels();
    LoadHome(0);
    StepSeconds(3.0);
    ASSERT_NE(gm(), nullptr);
    EXPECT_EQ(Status(), GameStatus::Prepair);
    // Without a record there is nothing to build from, unlike a level that lacks only its picture,
    // where the hero does exist.
    EXPECT_EQ(hero(), nullptr) << "nothing is built";
    EXPECT_TRUE(ClockShown().empty());
    ASSERT_TRUE(gm()->loadError().has_value()) << "the screens need a reason to show";
    EXPECT_NE(gm()->loadError()->find("no level file"), std::string::npos) << *gm()->loadError();
    ASSERT_EQ(Trace::Find("level_error").size(), 1u);
}

struct BadLevelCase {
    const char* name;
    // Written to the level file as it stands, so a case that needs enciphering must do it itself.
    std::string text;
};

// Names the case in failure messages.
void PrintTo(const BadLevelCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelStartBad : public LevelStart, public ::testing::WithParamInterface<BadLevelCase> {};

// The level is stepped for 3 s so that a late start would be seen, and so that an error reported
// again at later steps would break the count of one.
TEST_P(LevelStartBad, AnUnreadableLevelStaysInPrepairWithItsReason) {
    WriteLevelText(GetParam().text, 0);
    LoadHome(0);
    StepSeconds(3.0);
    ASSERT_NE(gm(), nullptr);
    EXPECT_EQ(Status(), GameStatus::Prepair);
    ASSERT_TRUE(gm()->loadError().has_value());
    EXPECT_EQ(Trace::Find("level_error").size(), 1u);
    EXPECT_TRUE(map()->secuMonster.empty());
    EXPECT_TRUE(ClockShown().empty());
}

// Each case fails a stage later than the one before: plain JSON that was never enciphered,
// enciphered text that is not JSON, and enciphered JSON with a string where a position belongs.
INSTANTIATE_TEST_SUITE_P(
    LevelStart, LevelStartBad,
    ::testing::Values(BadLevelCase{"NotEnciphered", "{\"spriteMap\":\"Maps/level0\"}"},
                      BadLevelCase{"EncipheredNonsense", WriteHandler().Encrypt("not a level")},
                      BadLevelCase{"WrongMemberType",
                                   WriteHandler().Encrypt(R"({"heroStartPos":"here"})")}),
    [](const auto& info) { return std::string(info.param.name); });

// A record naming a level that was never shipped (edited, or damaged) must not leave the player
// waiting in Prepair: the nearest shipped level is played, with one warning.
TEST_F(LevelStart, ARecordedLevelOutsideTheShippedOnesPlaysTheNearest) {
    const int levels = engine::Resources::CountText("MapConfig");
    // With a single level the first and the last would be the same, and the cases could not tell
    // the two ends apart.
    ASSERT_GT(levels, 1);
    struct Case {
        int lastWon;
        int plays;
    };
    // With 10 levels, numbered 0 to 9, a last win of -5 plays level 0 and one of 13 plays level 9.
    // INT_MAX is there because adding one to it would overflow an int.
    const Case cases[] = {{-5, 0}, {INT_MAX, levels - 1}, {levels + 3, levels - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastWon);
        PlayerData record;
        record.playerMap.emplace_back(c.lastWon, 100);
        StorePlayerRecord(record);
        // Made anew for each case, so the single warning expected below belongs to this case
        // alone.
        engine::LogCapture log;
        // A start level left set could decide the level in place of the stored record.
        GameLaunch::startLevel.reset();
        engine::PlayerPrefs::SetInt(Const::Tutorials, 1);  // straight home, no tutorial
        engine::SceneManager::LoadScene(FirstScene());
        engine::SceneManager::ApplyPendingLoad();
        Step(2);
        ASSERT_NE(HomeUIManager::_this.Get(), nullptr);
        // The Play button is used because the level must be picked from the record, as it is for a
        // player, and not given by the test.
        screen_input::Tap(*screen_input::FindIn(HomeUIManager::_this->gameObject(), "Play"));
        ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Playing; }, 5.0));
        EXPECT_EQ(player().MapPlay.level, c.plays);
        EXPECT_EQ(log.Count(spdlog::level::warn), 1u);
        EXPECT_TRUE(log.Contains("Player record names level"));
    }
}

// A level whose picture cannot be had stays in Prepair, and says which picture it lacks.
TEST_F(LevelStart, AMissingOrUnreadablePictureLeavesTheLevelInPrepairWithItsReason) {
    struct Case {
        const char* name;
        const char* spriteMap;
        const char* says;
    };
    // The third member is the text that must turn up in both the load error and the log; an empty
    // path has no name to quote, so a general phrase is expected there.
    const Case cases[] = {
        {"missing", "Maps/no-such-picture", "Maps/no-such-picture"},
        {"unreadable", "Maps/broken", "Maps/broken"},
        {"no path", "", "no map picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapConfig config = Level();
        config.spriteMap = c.spriteMap;
        WriteLevelFile(config, 0);
        std::filesystem::create_directories(folder / "assets" / "Maps");
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the level is loaded.
        std::ofstream(folder / "assets" / "Maps" / "broken.png") << "not a picture";
        Trace::Enable();
        engine::LogCapture log;
        LoadHome(0);
        StepSeconds(3.0);
        EXPECT_EQ(Status(), GameStatus::Prepair);
        EXPECT_EQ(map()->tture, nullptr);
        ASSERT_NE(hero(), nullptr) << "the rest of the level is built";
        // The key is held for a full second, so an unchanged position shows that input is ignored
        // in Prepair and not merely absent.
        Press(engine::Key::Right);
        const engine::Vec2 before = HeroPos();
        StepSeconds(1.0);
        Release(engine::Key::Right);
        EXPECT_EQ(HeroPos().x, before.x) << "nothing moves before play starts";
        EXPECT_TRUE(ClockShown().empty());
        EXPECT_EQ(gm()->timeInGame, 240);
        ASSERT_TRUE(gm()->loadError().has_value());
        EXPECT_NE(gm()->loadError()->find(c.says), std::string::npos) << *gm()->loadError();
        // Each pass expects exactly one error line, so lines from the passes before must not be
        // counted.
        EXPECT_EQ(Trace::Find("level_error").size(), 1u);
        EXPECT_TRUE(log.Contains(c.says));
    }
}

// The analytics sender lives for the whole run: its start-up check answers once, and it stays
// ready through every scene load.
TEST_F(LevelStart, OneAnalyticsSenderServesTheWholeRun) {
    StartLevel(0);
    // The first check has to finish before the loads begin; otherwise the loop could not tell a
    // sender that stayed ready from one that became ready late.
    ASSERT_TRUE(StepUntil([] { return AnalyticsManager::Instance()->isInitialized; }, 1.0));
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE(load);
        engine::SceneManager::LoadScene(Const::GamePlayScene);
        Step();
        // Looked at one step after the load and again once play runs, so a sender rebuilt with the
        // scene would be caught before its own check could answer.
        EXPECT_TRUE(AnalyticsManager::Instance()->isInitialized);
        ASSERT_TRUE(StepUntil([] { return Status() == GameStatus::Playing; }, 5.0));
        EXPECT_TRUE(AnalyticsManager::Instance()->isInitialized);
    }
    // Counts over the first start and all three loads: a second line would mean that the check ran
    // again.
    EXPECT_EQ(Trace::Find("analytics_ready").size(), 1u);
}

// The whole level texts are for a developer: at the usual log level they are not written.
TEST_F(LevelStart, TheLevelTextsAreLoggedAtDebugLevelOnly) {
    const MapConfig config = Level();
    WriteLevelFile(config, 0);
    // Both forms of the text are looked for, the enciphered one from the file and the readable
    // one. The comparison relies on Encrypt giving the same result for the same text.
    const std::string enciphered = WriteHandler().Encrypt(config.ToString());
    for (const auto level : {spdlog::level::info, spdlog::level::debug}) {
        SCOPED_TRACE(spdlog::level::to_string_view(level).data());
        engine::LogCapture log;
        spdlog::set_level(level);
        StartLevel(0);
        // One comparison serves both passes: at info the text must be absent, at debug it must be
        // present, which also proves that the search can find it.
        EXPECT_EQ(log.Contains(enciphered), level == spdlog::level::debug);
        EXPECT_EQ(log.Contains(config.ToString()), level == spdlog::level::debug);
    }
}

}  // namespace
