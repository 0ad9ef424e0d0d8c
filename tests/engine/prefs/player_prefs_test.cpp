#include "engine/prefs/player_prefs.hpp"
#include "support/files.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/prefs/player_prefs_testing.hpp"

namespace {

namespace fs = std::filesystem;
using engine::PlayerPrefs;

std::vector<fs::path> DamagedFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("prefs.json.damaged-", 0) == 0) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Each test gets its own folder and leaves the single store closed.
class PrefsStore : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        _root = fs::path(testing::TempDir()) /
                ("prefs_" + std::string(info->name()) + "_" + std::to_string(getpid()));
        fs::remove_all(_root);
        fs::create_directories(_root);
        PlayerPrefs::Close();
    }
    void TearDown() override {
        PlayerPrefs::Close();
        fs::remove_all(_root);
    }
    fs::path Folder(const std::string& name = "data") const { return _root / name; }

private:
    fs::path _root;
};

TEST_F(PrefsStore, ValuesSurviveRestart) {
    ASSERT_TRUE(PlayerPrefs::Open(Folder()));
    EXPECT_EQ(PlayerPrefs::FilePath(), Folder() / "prefs.json");
    PlayerPrefs::SetInt("Sound", 1);
    PlayerPrefs::SetInt("controll", 0);
    PlayerPrefs::SetInt("low", -2147483647 - 1);
    PlayerPrefs::SetFloat("volume", 0.35f);
    PlayerPrefs::SetString("PlayerData", R"({"_coin":300,"name":"\"é\" \n"})");
    PlayerPrefs::SetString("", "empty key is a key");
    ASSERT_TRUE(PlayerPrefs::Save());
    // Changed after the last save: Close writes it, as quitting the game would.
    PlayerPrefs::SetInt("Music", 0);
    PlayerPrefs::Close();
    EXPECT_FALSE(PlayerPrefs::HasKey("Sound")) << "a closed store is empty";

    ASSERT_TRUE(PlayerPrefs::Open(Folder()));
    EXPECT_EQ(PlayerPrefs::GetInt("Sound"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("controll", 1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Music", 1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("low"), -2147483647 - 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.35f);
    EXPECT_EQ(PlayerPrefs::GetString("PlayerData"), R"({"_coin":300,"name":"\"é\" \n"})");
    EXPECT_EQ(PlayerPrefs::GetString(""), "empty key is a key");
    EXPECT_FALSE(fs::exists(Folder() / "prefs.json.tmp"));
}

TEST_F(PrefsStore, GetAnswersDefaultForMissingKeyOrOtherType) {
    ASSERT_TRUE(PlayerPrefs::Open(Folder()));
    PlayerPrefs::SetInt("n", 5);
    PlayerPrefs::SetFloat("f", 2.5f);
    PlayerPrefs::SetString("s", "7");

    EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("s", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("n", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("n", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetString("missing"), "");

    // JSON cannot hold these; storing one would break the save or the next load.
    engine::LogCapture log;
    PlayerPrefs::SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::SetFloat("f", std::numeric_limits<float>::infinity());
    EXPECT_EQ(PlayerPrefs::GetFloat("f"), 2.5f);
    PlayerPrefs::SetString("s", "\xff\xfe not text");
    EXPECT_EQ(PlayerPrefs::GetString("s"), "7");
    EXPECT_EQ(log.Count(spdlog::level::warn), 3u);

    // Setting another type replaces the value and its type.
    PlayerPrefs::SetString("n", "five");
    EXPECT_EQ(PlayerPrefs::GetInt("n", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("n"), "five");
}

TEST_F(PrefsStore, HasAndDeleteKeysPersist) {
    ASSERT_TRUE(PlayerPrefs::Open(Folder()));
    PlayerPrefs::SetInt("Sound", 1);
    PlayerPrefs::SetInt("Music", 1);
    PlayerPrefs::SetString("PlayerData", "{}");
    EXPECT_TRUE(PlayerPrefs::HasKey("Music"));
    PlayerPrefs::DeleteKey("Music");
    PlayerPrefs::DeleteKey("never there");
    EXPECT_FALSE(PlayerPrefs::HasKey("Music"));
    EXPECT_EQ(PlayerPrefs::GetInt("Music", 9), 9);
    ASSERT_TRUE(PlayerPrefs::Save());

    ASSERT_TRUE(PlayerPrefs::Open(Folder()));
    EXPECT_TRUE(PlayerPrefs::HasKey("Sound"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Music")) << "a deleted key came back after a restart";
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("Sound"));
    ASSERT_TRUE(PlayerPrefs::Save());

    ASSERT_TRUE(PlayerPrefs::Open(Folder()));
    EXPECT_FALSE(PlayerPrefs::HasKey("Sound"));
    EXPECT_FALSE(PlayerPrefs::HasKey("PlayerData"));
    EXPECT_EQ(ReadFile(Folder() / "prefs.json"), "{}");
}

TEST_F(PrefsStore, MemoryOnlyBeforeOpen) {
    PlayerPrefs::SetInt("Sound", 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", 1), 0);
    EXPECT_TRUE(PlayerPrefs::FilePath().empty());
    EXPECT_FALSE(PlayerPrefs::Save()) << "nothing to save to";
}

TEST_F(PrefsStore, DamagedFileStartsEmptyAndIsKeptAside) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"empty file", ""},
        {"not json", "Sound=1"},
        {"cut short", R"({"Sound":1,"PlayerData":"{\"_co)"},
        {"binary", std::string("\0\xff\xfe{", 4)},
        {"array", "[1,2]"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Folder("case" + std::to_string(n++));
        fs::create_directories(folder);
        WriteFile(folder / "prefs.json", c.text);

        engine::LogCapture log;
        EXPECT_FALSE(PlayerPrefs::Open(folder));
        EXPECT_FALSE(PlayerPrefs::HasKey("Sound"));
        ASSERT_EQ(log.Count(spdlog::level::warn), 1u) << "one clear line, no more";
        EXPECT_TRUE(log.Contains("damaged")) << log.Lines()[0].text;
        EXPECT_TRUE(log.Contains((folder / "prefs.json").string())) << log.Lines()[0].text;

        EXPECT_FALSE(fs::exists(folder / "prefs.json"));
        const auto aside = DamagedFiles(folder);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), c.text) << "the damaged file must be kept as it was";
        EXPECT_TRUE(log.Contains(aside[0].string())) << "the line says where it went";

        // The store works normally afterwards.
        PlayerPrefs::SetInt("Sound", 0);
        ASSERT_TRUE(PlayerPrefs::Save());
        ASSERT_TRUE(PlayerPrefs::Open(folder));
        EXPECT_EQ(PlayerPrefs::GetInt("Sound", 1), 0);
        EXPECT_EQ(log.Count(spdlog::level::warn), 1u);
    }
}

// An entry the store cannot hold costs that entry only: the other preferences stay, and a copy
// of the file as it was is kept for a person to look at.
TEST_F(PrefsStore, AnEntryTheStoreCannotHoldIsLeftOutAlone) {
    struct Case {
        const char* name;
        const char* text;
        const char* warns;
    };
    const Case cases[] = {
        {"flag", R"({"Hint":true,"Sound":1,"PlayerData":"{}"})", "\"Hint\" is a boolean"},
        {"null", R"({"Sound":1,"Hint":null,"PlayerData":"{}"})", "\"Hint\" is a null"},
        {"nested object", R"({"Sound":1,"Hint":{"a":1},"PlayerData":"{}"})",
         "\"Hint\" is a object"},
        {"int too big", R"({"Sound":1,"Hint":4294967296,"PlayerData":"{}"})",
         "\"Hint\" is out of range"},
        {"int too small", R"({"Sound":1,"Hint":-2147483649,"PlayerData":"{}"})",
         "\"Hint\" is out of range"},
        {"float too big", R"({"Sound":1,"Hint":1e300,"PlayerData":"{}"})",
         "\"Hint\" is out of range"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Folder("case" + std::to_string(n++));
        fs::create_directories(folder);
        WriteFile(folder / "prefs.json", c.text);

        engine::LogCapture log;
        EXPECT_FALSE(PlayerPrefs::Open(folder));
        EXPECT_EQ(PlayerPrefs::GetInt("Sound", 0), 1);
        EXPECT_EQ(PlayerPrefs::GetString("PlayerData"), "{}");
        EXPECT_FALSE(PlayerPrefs::HasKey("Hint"));
        ASSERT_EQ(log.Count(spdlog::level::warn), 1u);
        EXPECT_TRUE(log.Contains(c.warns)) << log.Lines()[0].text;
        const auto copies = DamagedFiles(folder);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadFile(copies[0]), c.text);
        EXPECT_EQ(ReadFile(folder / "prefs.json"), c.text) << "nothing written yet";

        PlayerPrefs::SetInt("Music", 0);
        ASSERT_TRUE(PlayerPrefs::Save());
        ASSERT_TRUE(PlayerPrefs::Open(folder)) << "the next start reads the file whole";
        EXPECT_EQ(PlayerPrefs::GetInt("Sound", 0), 1);
        EXPECT_EQ(log.Count(spdlog::level::warn), 1u);
    }
}

// A file that cannot be read is not damaged: it stays as it is and nothing is saved over it.
TEST_F(PrefsStore, AFileThatCannotBeReadIsLeftAlone) {
    const fs::path folder = Folder();
    fs::create_directories(folder);
    WriteFile(folder / "prefs.json", R"({"Sound":0})");
    fs::permissions(folder / "prefs.json", fs::perms::none);
    if (std::ifstream(folder / "prefs.json")) GTEST_SKIP() << "running as root: every file reads";

    engine::LogCapture log;
    EXPECT_FALSE(PlayerPrefs::Open(folder));
    ASSERT_EQ(log.Count(spdlog::level::warn), 1u);
    EXPECT_TRUE(log.Contains("cannot be read")) << log.Lines()[0].text;
    EXPECT_TRUE(DamagedFiles(folder).empty());
    PlayerPrefs::SetInt("Sound", 1);
    EXPECT_FALSE(PlayerPrefs::Save());
    PlayerPrefs::Close();

    fs::permissions(folder / "prefs.json", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadFile(folder / "prefs.json"), R"({"Sound":0})") << "the file is untouched";
    ASSERT_TRUE(PlayerPrefs::Open(folder));
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", 1), 0);
}

TEST_F(PrefsStore, AFolderInTheFilesPlaceIsLeftAloneAndRepeatedDamageKeepsEveryCopy) {
    const fs::path folder = Folder();
    fs::create_directories(folder / "prefs.json");  // a folder where the file should be
    engine::LogCapture log;
    EXPECT_FALSE(PlayerPrefs::Open(folder));
    EXPECT_EQ(log.Count(spdlog::level::warn), 1u);
    EXPECT_TRUE(fs::is_directory(folder / "prefs.json"));
    EXPECT_TRUE(DamagedFiles(folder).empty());

    fs::remove(folder / "prefs.json");
    WriteFile(folder / "prefs.json", "garbage one");
    EXPECT_FALSE(PlayerPrefs::Open(folder));
    WriteFile(folder / "prefs.json", "garbage two");
    EXPECT_FALSE(PlayerPrefs::Open(folder));
    EXPECT_EQ(log.Count(spdlog::level::warn), 3u);

    // Within the same second the names must still differ, or one copy would overwrite another.
    const auto aside = DamagedFiles(folder);
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents;
    for (const auto& p : aside) contents.push_back(ReadFile(p));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"garbage one", "garbage two"}));
}

TEST_F(PrefsStore, FailedSaveKeepsOldFileAndRetries) {
    const fs::path folder = Folder();
    ASSERT_TRUE(PlayerPrefs::Open(folder));
    PlayerPrefs::SetInt("Sound", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string saved = ReadFile(folder / "prefs.json");

    // A folder in the temporary file's place makes the next write fail.
    fs::create_directories(folder / "prefs.json.tmp");
    PlayerPrefs::SetInt("Sound", 0);
    engine::LogCapture log;
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(log.Count(spdlog::level::warn), 1u);
    EXPECT_EQ(ReadFile(folder / "prefs.json"), saved);

    fs::remove(folder / "prefs.json.tmp");
    EXPECT_TRUE(PlayerPrefs::Save()) << "the change is still pending and must be written";
    ASSERT_TRUE(PlayerPrefs::Open(folder));
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", 1), 0);
}

TEST_F(PrefsStore, LeftoverTemporaryIsIgnored) {
    const fs::path folder = Folder();
    ASSERT_TRUE(PlayerPrefs::Open(folder));
    PlayerPrefs::SetInt("Sound", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    WriteFile(folder / "prefs.json.tmp", R"({"Sound":0,"half)");

    engine::LogCapture log;
    ASSERT_TRUE(PlayerPrefs::Open(folder));
    EXPECT_EQ(PlayerPrefs::GetInt("Sound"), 1);
    EXPECT_EQ(log.Count(spdlog::level::warn), 0u);
    EXPECT_FALSE(fs::exists(folder / "prefs.json.tmp"));
}

// The state written by save number i; big enough that its write takes a while.
std::string Blob(int i) {
    const std::string mark = std::to_string(i);
    return mark + ":" + std::string(256 * 1024, static_cast<char>('a' + i % 26)) + ":" + mark;
}

void WriteState(int i) {
    PlayerPrefs::SetInt("counter", i);
    PlayerPrefs::SetString("blob", Blob(i));
    PlayerPrefs::SetInt("tail", i * 7 + 1);
}

// Progress of the saving child: save number * 8 + step, step 0 being "about to change the
// store" and 1 + SaveStep the points inside a save. At each point the child waits for the
// parent's go-ahead, so it is never more than one point ahead of what the parent has read,
// however the two are scheduled.
int childPipe = -1;
int childGoAhead = -1;
int childSave = 0;

void Report(int step) {
    const int code = childSave * 8 + step;
    if (write(childPipe, &code, sizeof(code)) != static_cast<ssize_t>(sizeof(code))) _exit(1);
    char go = 0;
    if (read(childGoAhead, &go, 1) != 1) _exit(1);
}

void ReportSaveStep(engine::prefs_testing::SaveStep step) {
    Report(1 + static_cast<int>(step));
}

// A child process saves in a loop and is killed with SIGKILL right after a random point of it
// (before a change, inside the write, before or after the rename), somewhere on its way to the
// next point. The file must always read back as one whole state: the last one saved or the one
// being saved.
TEST_F(PrefsStore, KillDuringSavesLeavesOldOrNewState) {
    using engine::prefs_testing::SaveStep;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> killAfter(1, 40);
    constexpr int kRuns = 30;
    int killedMidSave = 0;

    for (int run = 0; run < kRuns; ++run) {
        const fs::path folder = Folder("run" + std::to_string(run));
        ASSERT_TRUE(PlayerPrefs::Open(folder));
        WriteState(0);
        ASSERT_TRUE(PlayerPrefs::Save());
        PlayerPrefs::Close();

        int progress[2] = {-1, -1};
        int goAhead[2] = {-1, -1};
        ASSERT_EQ(pipe(progress), 0);
        ASSERT_EQ(pipe(goAhead), 0);
        const int target = killAfter(rng);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(progress[0]);
            close(goAhead[1]);
            childPipe = progress[1];
            childGoAhead = goAhead[0];
            engine::InitQuietLog();
            PlayerPrefs::Open(folder);
            engine::prefs_testing::SetSaveStepHook(&ReportSaveStep);
            for (childSave = 1;; ++childSave) {
                Report(0);
                WriteState(childSave);
                PlayerPrefs::Save();
            }
        }
        close(progress[1]);
        close(goAhead[0]);
        // The newest save known to be complete when the kill is sent. The child is let go on
        // from the last point read, so the kill lands anywhere before the next point (where it
        // waits again): by then at most one more save has been completed.
        int complete = 0;
        for (int reports = 0; reports < target; ++reports) {
            int code = 0;
            ASSERT_EQ(read(progress[0], &code, sizeof(code)), static_cast<ssize_t>(sizeof(code)))
                << "the saving child ended by itself";
            const int save = code / 8;
            const bool renamed = code % 8 == 1 + static_cast<int>(SaveStep::Renamed);
            complete = std::max(complete, renamed ? save : save - 1);
            ASSERT_EQ(write(goAhead[1], "g", 1), 1);
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(progress[0]);
        close(goAhead[1]);
        ASSERT_TRUE(WIFSIGNALED(status));
        if (fs::exists(folder / "prefs.json.tmp")) ++killedMidSave;

        engine::LogCapture log;
        ASSERT_TRUE(PlayerPrefs::Open(folder)) << "run " << run << " left a damaged file";
        const int saved = PlayerPrefs::GetInt("counter", -1);
        EXPECT_GE(saved, complete) << "run " << run << ": a completed save was lost";
        EXPECT_LE(saved, complete + 1) << "run " << run;
        EXPECT_EQ(PlayerPrefs::GetString("blob"), Blob(saved)) << "run " << run;
        EXPECT_EQ(PlayerPrefs::GetInt("tail"), saved * 7 + 1) << "run " << run;
        EXPECT_EQ(log.Count(spdlog::level::warn), 0u);
        PlayerPrefs::Close();
    }
    RecordProperty("killedMidSave", killedMidSave);
}

}  // namespace
