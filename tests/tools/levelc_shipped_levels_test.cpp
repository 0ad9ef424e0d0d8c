/*
 * Checks the levels in the build tree against their sources, then runs the level compiler itself
 * on copies of three of them. The first tests decipher each shipped record and compare its number,
 * file name, contents and balance with what the sources and the game's rules ask for. They rely on
 * one order throughout: the place of a source in the sorted list is its level number. The compiler
 * tests work in a temporary folder, so the shipped assets are only read.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include "support/files.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "game/world/map_config.hpp"
#include "game/world/write_handler.hpp"
#include "level_record.hpp"
#include "level_source.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(NIGHTSHIFT_BINARY_DIR) / "assets";

// Directory order is unspecified, so the list is sorted by file name, and an index into it serves
// as the level number. Names compare as text: 10.level would come before 2.level.
std::vector<fs::path> Sources() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(NIGHTSHIFT_SOURCE_DIR) / "levels")) {
        if (e.path().extension() == ".level") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return files;
}

// Deciphers the shipped levels in number order. One that fails is reported and left out, which
// shifts those after it, so compare the size with Sources() before matching by index. EXPECT is
// used because ASSERT cannot leave a function that returns a value.
std::vector<MapConfig> Shipped() {
    std::vector<MapConfig> levels;
    for (size_t n = 0; n < Sources().size(); ++n) {
        const fs::path file = kAssets / (MapConfigResourceName(static_cast<int64_t>(n)) + ".txt");
        auto config = DecryptMapConfig(ReadFile(file));
        EXPECT_TRUE(config) << file << ": " << config.Error();
        if (config) levels.push_back(*config);
    }
    return levels;
}

TEST(LevelcShippedLevels, EachFileIsNamedByItsNumberAndDeciphers) {
    const size_t count = Sources().size();
    ASSERT_GE(count, 6u);
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(kAssets / "MapConfig"))
        files += e.is_regular_file();
    // Together with the loop below, which finds a file for each number, an equal count means there
    // is no stray file.
    EXPECT_EQ(files, count) << "only the level files belong in MapConfig/";
    for (size_t n = 0; n < count; ++n) {
        const std::string name = MapConfigResourceName(static_cast<int64_t>(n));
        const fs::path file = kAssets / (name + ".txt");
        ASSERT_TRUE(fs::exists(file)) << "level " << n << " has no file " << file;
        // The file name is itself enciphered: without the folder prefix it must decipher to the
        // plain level number, such as "3" for level 3.
        auto number = WriteHandler().Decrypt(name.substr(kMapConfigFolder.size()));
        ASSERT_TRUE(number) << number.Error();
        EXPECT_EQ(*number, std::to_string(n));
        auto config = DecryptMapConfig(ReadFile(file));
        ASSERT_TRUE(config) << file << ": " << config.Error();
        EXPECT_EQ(config->level, static_cast<int>(n));
        EXPECT_TRUE(fs::exists(kAssets / (config->spriteMap + ".plan"))) << config->spriteMap;
    }
}

// What is shipped is what the sources say today: the build never serves stale levels.
TEST(LevelcShippedLevels, MatchTheirSources) {
    const auto sources = Sources();
    const auto shipped = Shipped();
    ASSERT_EQ(shipped.size(), sources.size());
    for (size_t n = 0; n < sources.size(); ++n) {
        auto parsed = levelc::ParseLevelSource(ReadFile(sources[n]), sources[n].string());
        ASSERT_TRUE(parsed.errors.empty()) << sources[n];
        // The number is passed in because it comes from the source's place in the list, so adding
        // a source in the middle renumbers all those after it.
        EXPECT_EQ(levelc::BuildMapConfig(parsed.level, static_cast<int>(n)), shipped[n])
            << sources[n] << " differs from its shipped level " << n;
    }
}

// Guards the balance of the whole set: no danger in levels 0 and 1, at least 8 coins in each
// level, and each security kind listed below used somewhere.
TEST(LevelcShippedLevels, GentleStartEveryKindModerateCoins) {
    const auto shipped = Shipped();
    ASSERT_GE(shipped.size(), 6u);
    std::set<SecurityType> kinds;
    for (size_t n = 0; n < shipped.size(); ++n) {
        const MapConfig& m = shipped[n];
        if (n < 2) {
            EXPECT_TRUE(m.spawnSecurityConfigs.empty()) << "level " << n << " has danger";
        }
        // The upper limit is 20 coins, or 48 for the last ten levels: of 30 levels, those from 20
        // on. The test adds 10 to n because size() - 10 would wrap round with fewer than ten
        // levels.
        EXPECT_GE(m.spawnCoinConfigs.size(), 8u) << "level " << n;
        // The last ten are long shifts through mazes, a coin in every turn of them.
        EXPECT_LE(m.spawnCoinConfigs.size(), n + 10 >= shipped.size() ? 48u : 20u)
            << "level " << n;
        for (const auto& s : m.spawnSecurityConfigs) kinds.insert(s.securityType);
    }
    for (SecurityType k :
         {SecurityType::Red, SecurityType::CanhQuatCong, SecurityType::CanhQuatThang,
          SecurityType::Quat1Canh, SecurityType::Ninja}) {
        EXPECT_TRUE(kinds.count(k)) << "no level uses kind " << static_cast<int>(k);
    }
}

// Every file under `root`, by path relative to it, with its bytes.
std::map<std::string, std::string> FilesUnder(const fs::path& root) {
    std::map<std::string, std::string> files;
    // A missing folder gives an empty map, the same as an empty one. Folders without files do not
    // show up either.
    if (!fs::exists(root)) return files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadFile(e.path());
    }
    return files;
}

// Gives each test its own copies of the first, middle and last source, so a test may spoil them
// freely. The process id in the folder's name keeps test processes running side by side apart.
class LevelcCompiler : public testing::Test {
protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("levelc_test_" + std::to_string(getpid()));
        fs::remove_all(base);
        fs::create_directories(base / "sources");
        const auto sources = Sources();
        // With fewer than three sources the picks would repeat, and copying the same file twice
        // fails.
        ASSERT_GE(sources.size(), 3u);
        for (const auto& s : {sources.front(), sources[sources.size() / 2], sources.back()}) {
            fs::copy_file(s, base / "sources" / s.filename());
            // Each path is quoted and led by a space, so Run can append the list straight after
            // its flags.
            picked += " '" + (base / "sources" / s.filename()).string() + "'";
        }
    }
    void TearDown() override { fs::remove_all(base); }
    int Run(const fs::path& out, const std::string& flags) const {
        const fs::path tool = fs::path(NIGHTSHIFT_BINARY_DIR) / "tools" / "levelc" / "levelc";
        const std::string cmd = "'" + tool.string() + "' --out '" + out.string() + "' " + flags +
                                picked + " > /dev/null 2>&1";
        // std::system returns a wait status, not the exit code, so it has to be unpacked. A shell
        // that did not exit normally gives -1, which matches neither the 0 nor the 1 the tests
        // expect.
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path base;
    std::string picked;
};

// Same sources, same bytes; the shipped assets hold only what the game reads, the readable
// copies go elsewhere in the build tree.
TEST_F(LevelcCompiler, DeterministicAndShipsNoReadableCopies) {
    // Only the first run asks for readable copies, so comparing a with b also shows that the flag
    // does not change the main output.
    ASSERT_EQ(Run(base / "a", "--json-out '" + (base / "json").string() + "'"), 0);
    ASSERT_EQ(Run(base / "b", ""), 0);
    // A stale file from an earlier run is swept away, as are readable copies an older build
    // left among the assets.
    std::ofstream(base / "b" / "MapConfig" / "stale.txt") << "old";
    // Made by hand, unlike MapConfig, which the run before has already created.
    fs::create_directories(base / "b" / "MapJson");
    std::ofstream(base / "b" / "MapJson" / "0.json") << "{}";
    ASSERT_EQ(Run(base / "b", ""), 0);

    const auto a = FilesUnder(base / "a");
    EXPECT_EQ(a.size(), 6u);  // per level: picture, level file
    for (const auto& [f, bytes] : a) {
        EXPECT_TRUE(f.rfind("Maps/", 0) == 0 || f.rfind("MapConfig/", 0) == 0) << f;
    }
    // Folder a never held the planted files, so equality also proves that the last run removed
    // them from b.
    EXPECT_EQ(FilesUnder(base / "b"), a) << "the same sources give the same bytes";
    const auto json = FilesUnder(base / "json");
    EXPECT_EQ(json.size(), 3u);
    EXPECT_TRUE(json.count("0.json"));
}

// A level that cannot be made fails the run before anything is removed or written: the last
// good outputs stay as they were.
TEST_F(LevelcCompiler, AFailedRunLeavesTheLastGoodOutputs) {
    const std::string jsonFlag = "--json-out '" + (base / "json").string() + "'";
    ASSERT_EQ(Run(base / "out", jsonFlag), 0);
    const auto good = FilesUnder(base / "out");
    const auto goodJson = FilesUnder(base / "json");
    struct Case {
        const char* name;
        const char* linePrefix;  // the first line of the last source starting so is replaced
        const char* line;
    };
    // 0xff occurs nowhere in UTF-8, and 0xc3 must be followed by a continuation byte, which "m" is
    // not. A hex escape takes in every hex digit after it, so the next letter must not be one of a
    // to f.
    const Case cases[] = {
        {"a title that is not UTF-8", "title ", "title Night \xff shift"},
        {"a guard named in bytes that are not UTF-8", "guard ", "guard Watch\xc3man"},
        {"a line the format does not know", "title ", "sparkles 3"},
    };
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(base / "sources")) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    const std::string kept = ReadFile(files.back());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The leading newline ties the prefix to the start of a line, so the last source needs
        // such a line below its first one.
        const size_t at = kept.find(std::string("\n") + c.linePrefix);
        ASSERT_NE(at, std::string::npos);
        const size_t end = kept.find('\n', at + 1);
        // Both newlines around the line are kept and only the text between them changes. Each case
        // starts again from `kept`, so faults do not pile up.
        std::ofstream(files.back(), std::ios::trunc)
            << kept.substr(0, at + 1) + c.line + kept.substr(end);
        EXPECT_EQ(Run(base / "out", jsonFlag), 1);
        // Compares names and bytes, so a file that is missing, added or altered fails the test.
        EXPECT_EQ(FilesUnder(base / "out"), good);
        EXPECT_EQ(FilesUnder(base / "json"), goodJson);
    }
    std::ofstream(files.back(), std::ios::trunc) << kept;
}

}  // namespace
