// Every shipped level has a committed replay that wins it (tests/data/replays/level<N>.json,
// written by tools/replaybot). A change that makes a level unwinnable along the recorded way, or
// that makes play depend on anything but the input, fails here.
#include "ui/popups/level_flow.hpp"
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>
#include "support/files.hpp"
#include "support/scoped_env.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/trace.hpp"
#include "engine/assets/resources.hpp"
#include "game/replay/replay.hpp"

namespace fs = std::filesystem;

namespace {

// Counts the level sources, not the built levels. The test list below is sized by it, so a new
// .level file gets its own test case without a change here.
int ShippedLevelCount() {
    int count = 0;
    for (const auto& e : fs::directory_iterator(fs::path(NIGHTSHIFT_SOURCE_DIR) / "levels")) {
        if (e.path().extension() == ".level") ++count;
    }
    return count;
}

// "level 12 'Shadows' (levels/12-shadows.level)": how a failure names the level it is about.
std::string LevelName(int level) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(NIGHTSHIFT_SOURCE_DIR) / "levels")) {
        if (e.path().extension() == ".level") files.push_back(e.path());
    }
    // A folder is listed in no fixed order, so the paths are sorted before the level index picks
    // one. This relies on the number at the start of the file name sorting as text in level order.
    std::sort(files.begin(), files.end());
    std::string name = "level " + std::to_string(level + 1);
    // An index without a source file still gets a usable name. Index 98 gives just "level 99".
    if (level < 0 || static_cast<size_t>(level) >= files.size()) return name;
    std::ifstream in(files[static_cast<size_t>(level)]);
    for (std::string line; std::getline(in, line);) {
        // Searching backwards from position 0 can only match at the start of the line. The 6 below
        // skips "title ", so "title Shadows" adds 'Shadows'.
        if (line.rfind("title ", 0) == 0) {
            name += " '" + line.substr(6) + "'";
            break;
        }
    }
    return name + " (levels/" + files[static_cast<size_t>(level)].filename().string() + ")";
}

fs::path ReplayFile(int level) {
    return fs::path(NIGHTSHIFT_TEST_DATA) / "replays" / ("level" + std::to_string(level) + ".json");
}

// A folder of this test's own, gone afterwards.
class Scratch {
public:
    Scratch() {
        std::string pattern =
            (fs::temp_directory_path() / "nightshift-replay-test-XXXXXX").string();
        // mkdtemp writes the chosen letters over the X's in place, so it needs the string's own
        // buffer. If it fails, the path stays empty and the destructor has nothing to remove.
        if (mkdtemp(pattern.data())) _path = pattern;
    }
    ~Scratch() {
        // The error code keeps remove_all from throwing, because an exception leaving a destructor
        // would end the whole test program.
        std::error_code ec;
        if (!_path.empty()) fs::remove_all(_path, ec);
    }
    // Each object owns its folder. A copy would delete it while the other one still uses it.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& path() const { return _path; }

private:
    fs::path _path;
};

// The folder lives until RunReplay has returned, and each call makes a new one. Two playbacks of
// one replay thus start from the same empty state and can be compared line by line.
std::vector<std::string> Play(const Replay& replay) {
    Scratch data;
    return RunReplay(replay, ReplayRunOptions(data.path()));
}

std::vector<nlohmann::json> Events(const std::vector<std::string>& lines,
                                   const std::string& event) {
    std::vector<nlohmann::json> out;
    for (const std::string& line : lines) {
        // With exceptions turned off, a line that is not JSON becomes a discarded value. It is not
        // an object, so the next test skips it, and the matching events keep their order in the
        // trace.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("event", "") == event) out.push_back(std::move(j));
    }
    return out;
}

// The first line where two traces part, for a message that shows it.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        std::string x = i < a.size() ? a[i] : "(end)";
        std::string y = i < b.size() ? b[i] : "(end)";
        if (x != y) return "line " + std::to_string(i + 1) + ":\n  " + x + "\n  " + y;
    }
    return "none";
}

struct Command {
    // Stays at -1 when the program could not be started or did not exit by itself, which sets it
    // apart from the exit codes 0 to 255.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the game program with `arguments`, keeping its standard output and error apart.
Command RunGame(const std::string& arguments, const fs::path& scratch) {
    // popen hands back only standard output, so standard error goes to a file in the scratch
    // folder and is read once the program has ended.
    const fs::path errFile = scratch / "stderr.txt";
    std::string command =
        "'" NIGHTSHIFT_BINARY_DIR "/src/nightshift' " + arguments + " 2>'" + errFile.string() + "'";
    Command result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    // pclose waits for the program to finish, so the error file is complete when it is read below.
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = ReadFile(errFile);
    return result;
}

// Keeps a path with spaces together as one argument when the shell splits the command.
std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

}  // namespace

TEST(ReplayShippedLevels, EveryLevelTheGameLoadsHasAReplay) {
    const int count = ShippedLevelCount();
    // With no levels the loop below would check nothing and still pass.
    ASSERT_GT(count, 0);
    EXPECT_EQ(engine::Resources::CountText("MapConfig"), count)
        << "the built levels and the level sources disagree";
    for (int level = 0; level < count; ++level) {
        EXPECT_TRUE(fs::is_regular_file(ReplayFile(level)))
            << LevelName(level) << " is not proven winnable: " << ReplayFile(level)
            << " is missing: regenerate the replays (docs/replay.md)";
    }
}

// The parameter is the level's index from 0, the same number the replay file name carries.
class ReplayShippedLevel : public testing::TestWithParam<int> {};

TEST_P(ReplayShippedLevel, WinsWithoutBeingCaughtAndPlaysTheSameTwice) {
    const int level = GetParam();
    // Every failure below names the level, and says why it is not won.
    SCOPED_TRACE(LevelName(level) + ", its golden replay " + ReplayFile(level).string());
    auto replay = LoadReplayFile(ReplayFile(level));
    ASSERT_TRUE(replay) << replay.Error();
    EXPECT_EQ(replay->level, level);
    // A frame count of 0 sets no limit of its own, so the playback is not cut off before the level
    // is decided.
    EXPECT_EQ(replay->frames, 0u) << "a level replay runs until the level's result";

    const std::vector<std::string> first = Play(*replay);
    const std::vector<std::string> second = Play(*replay);
    EXPECT_EQ(first, second) << "two playbacks part at " << FirstDifference(first, second);

    const std::string hint =
        " (if a level or the guards changed on purpose, regenerate the replays: docs/replay.md)";
    // The message is built only when the check fails. At that point the list has at least one
    // entry, so reading element 0 is valid.
    EXPECT_TRUE(Events(first, "caught").empty())
        << "the hero was caught: " << Events(first, "caught")[0].dump() << hint;
    const auto popups = Events(first, "popup");
    // The lines below read the last popup, which needs a list that isn't empty. The last one
    // counts because it shows how the level closed.
    ASSERT_FALSE(popups.empty()) << "the level never ended" << hint;
    // The last level has no next one: it closes with the completion popup.
    EXPECT_EQ(popups.back().value("popup", ""), LevelFlow::IsLastLevel(level) ? "complete" : "win")
        << hint;
    const auto ends = Events(first, "end_level");
    ASSERT_FALSE(ends.empty());
    EXPECT_EQ(ends.back().value("status", ""), "Win");
    EXPECT_EQ(ends.back().value("level", -1), level);
    // The key only comes once every coin is taken.
    EXPECT_EQ(Events(first, "key").size(), 1u);
    EXPECT_FALSE(Events(first, "coin").empty());
}

// The upper end of the range is left out: with 12 levels the parameters are 0 to 11 and the tests
// are called level0 to level11, like their replay files.
INSTANTIATE_TEST_SUITE_P(ReplayShipped, ReplayShippedLevel, testing::Range(0, ShippedLevelCount()),
                         [](const testing::TestParamInfo<int>& info) {
                             return "level" + std::to_string(info.param);
                         });

// One replay per skill wins a level by using it: tests/data/replays/skills/<skill>.json, written
// by tools/replaybot --skill. The hammer is aimed with the held pointer, the burn with the
// keyboard's highlight and Enter.
TEST(ReplayShippedSkills, EachSkillIsUsedOnItsTargetAndTheLevelWon) {
    struct Case {
        const char* skill;
        const char* targetState;  // what becomes of the struck one
    };
    for (const Case& c : {Case{"hammer", "broken"}, Case{"burn", "burnt"}}) {
        SCOPED_TRACE(c.skill);
        auto replay = LoadReplayFile(fs::path(NIGHTSHIFT_TEST_DATA) / "replays" / "skills" /
                                     (std::string(c.skill) + ".json"));
        ASSERT_TRUE(replay) << replay.Error();
        const std::vector<std::string> first = Play(*replay);
        const std::vector<std::string> second = Play(*replay);
        EXPECT_EQ(first, second) << "two playbacks part at " << FirstDifference(first, second);
        const auto starts = Events(first, "skill_start");
        // Exactly one start, one strike and one end are expected, so a replay that needs a second
        // try at the skill does not count.
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].value("skill", ""), c.skill);
        EXPECT_EQ(starts[0].value("paid", ""), "free_use");
        const auto strikes = Events(first, "skill_strike");
        ASSERT_EQ(strikes.size(), 1u);
        // The strike names the guard it hit. The loop then looks for that same guard reaching the
        // expected state, so a different guard changing state is not enough. One matching event
        // anywhere in the trace will do.
        const std::string target = strikes[0].value("target", "");
        bool gone = false;
        for (const auto& g : Events(first, "guard")) {
            if (g.value("name", "") == target && g.value("state", "") == c.targetState) gone = true;
        }
        EXPECT_TRUE(gone) << target << " never became " << c.targetState;
        EXPECT_EQ(Events(first, "skill_end").size(), 1u);
        EXPECT_TRUE(Events(first, "caught").empty());
        const auto popups = Events(first, "popup");
        ASSERT_FALSE(popups.empty());
        EXPECT_EQ(popups.back().value("popup", ""), "win");
    }
}

TEST(ReplayCommand, PrintsTheTraceOnStandardOutputAndExitsZero) {
    Scratch scratch;
    const fs::path file = ReplayFile(0);
    auto replay = LoadReplayFile(file);
    ASSERT_TRUE(replay) << replay.Error();
    std::string expected;
    // The same replay is played inside the test process to get the expected text. Every line ends
    // in a newline, the last one too, and the program's output has to match it byte for byte.
    for (const std::string& line : Play(*replay)) expected += line + "\n";

    Command run = RunGame("--headless --replay " + Quoted(file), scratch.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, expected) << "standard output must carry the trace and nothing else";
}

TEST(ReplayCommand, HandsTheTraceOnAsItGoesAndKeepsNone) {
    auto replay = LoadReplayFile(ReplayFile(0));
    ASSERT_TRUE(replay) << replay.Error();
    // A run without a line handler returns the whole trace, which serves as the reference for the
    // run that hands its lines over.
    const std::vector<std::string> kept = Play(*replay);
    Scratch data;
    std::vector<std::string> handed;
    size_t keptWhileRunning = 0;
    ReplayRunOptions options(data.path());
    options.onLine = [&](const std::string& line) {
        handed.push_back(line);
        // Adds up the stored lines at each call. The sum stays 0 only if the trace was empty every
        // time, so even one line held back for a moment would show.
        keptWhileRunning += Trace::lines().size();
    };
    const auto returned = RunReplay(*replay, options);
    EXPECT_TRUE(returned.empty());
    EXPECT_EQ(keptWhileRunning, 0u) << "a long replay must not grow its trace in memory";
    EXPECT_EQ(handed, kept);
}

// Bad starts end at once with a message on standard error and a failure exit code: no abort,
// no hang, no level played that was not asked for.
TEST(ReplayCommand, RefusesABadStartWithAMessage) {
    // The upper end of the expected message comes from the built levels, so adding a level doesn't
    // break these cases.
    const int levels = engine::Resources::CountText("MapConfig");
    const std::string levelRange =
        "--level takes a level number from 1 to " + std::to_string(levels);
    Scratch scratch;
    const fs::path level99 = scratch.path() / "level99.json";
    // The unnamed stream closes at the end of the statement, so the file is on disk before the
    // game opens it.
    std::ofstream(level99) << R"({"level": 99})";
    // A regular file used as a parent folder. Nothing can be created below it, whatever rights the
    // test runs with, so both the data folder and the screenshot are certain to fail.
    const fs::path aFile = scratch.path() / "a-file";
    std::ofstream(aFile) << "x";
    // Begins with a space because it is appended to other arguments.
    const std::string replay = " --replay " + Quoted(ReplayFile(0));
    struct Case {
        const char* what;
        std::string arguments;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"level 0", "--headless --frames 1 --level 0", levelRange},
        {"level -1", "--headless --frames 1 --level -1", levelRange},
        {"level abc", "--headless --frames 1 --level abc", levelRange},
        {"level 999", "--headless --frames 1 --level 999", levelRange},
        {"a replay told to play level 999", "--headless --level 999" + replay, levelRange},
        {"a replay of level 99", "--headless --replay " + Quoted(level99), levelRange},
        {"a replay whose data folder cannot be made",
         "--headless --data-dir " + Quoted(aFile / "data") + replay, "cannot create data folder"},
        {"a screenshot that cannot be saved",
         "--headless --frames 2 --data-dir " + Quoted(scratch.path() / "data") + " --screenshot " +
             Quoted(aFile / "shot.png"),
         "could not save a screenshot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Command run = RunGame(c.arguments, scratch.path());
        // The two checks go together: the program has to fail, but by its own exit and not by
        // being stopped.
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.exitCode, -1) << "killed by a signal";
        EXPECT_NE(run.err.find(c.says), std::string::npos) << "stderr: " << run.err;
        EXPECT_EQ(run.out, "") << "no trace";
    }
}

TEST(ReplayCommand, RefusesToRunWithoutAFolderOfItsOwn) {
    // Made before TMPDIR is changed, so this folder lies in the real temporary directory and can
    // still take the program's error output.
    Scratch scratch;
    for (const char* tmpdir : {"/nonexistent-nightshift-tmp", "/etc/hostname"}) {
        SCOPED_TRACE(tmpdir);
        // The program started below inherits this environment. Neither value names a usable
        // folder, so it can't make a data folder of its own, and its message has to point to
        // --data-dir.
        ScopedEnv env("TMPDIR", tmpdir);
        Command run = RunGame("--headless --replay " + Quoted(ReplayFile(0)), scratch.path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("--data-dir"), std::string::npos) << "stderr: " << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(ReplayCommand, RefusesAMalformedReplayWithExitOneAndAMessage) {
    struct Case {
        const char* what;
        const char* text;
    };
    const Case cases[] = {
        {"not JSON", "{ this is not json"},
        {"not an object", "[1, 2, 3]"},
        {"an unknown event type", R"({"level": 0, "events": [{"frame": 1, "type": "jump"}]})"},
        {"an unknown direction",
         R"({"level": 0, "events": [{"frame": 1, "type": "press", "dir": "north"}]})"},
        {"a negative level", R"({"level": -1})"},
        {"a frame time of 0", R"({"level": 0, "frameTime": 0})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so no file from the case before is left in it.
        Scratch scratch;
        const fs::path file = scratch.path() / "bad.json";
        std::ofstream(file, std::ios::binary) << c.text;
        Command run = RunGame("--headless --replay " + Quoted(file), scratch.path());
        // The code must be exactly 1 here, which is stricter than the bad starts above, where any
        // failure code of the program's own will do.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("nightshift: "), std::string::npos) << "stderr: " << run.err;
        EXPECT_EQ(run.out, "") << "no trace for a replay that could not be read";
    }
}
