#include <gtest/gtest.h>
#include <unistd.h>
#include "support/files.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "game/world/map_config.hpp"
#include "game/world/write_handler.hpp"
#include "level_record.hpp"
#include "level_source.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(NIGHTSHIFT_BINARY_DIR) / "assets";

std::vector<fs::path> Sources() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(NIGHTSHIFT_SOURCE_DIR) / "levels")) {
        if (e.path().extension() == ".level") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return files;
}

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
    EXPECT_EQ(files, count) << "only the level files belong in MapConfig/";
    for (size_t n = 0; n < count; ++n) {
        const std::string name = MapConfigResourceName(static_cast<int64_t>(n));
        const fs::path file = kAssets / (name + ".txt");
        ASSERT_TRUE(fs::exists(file)) << "level " << n << " has no file " << file;
        auto number = WriteHandler().Decrypt(name.substr(kMapConfigFolder.size()));
        ASSERT_TRUE(number) << number.Error();
        EXPECT_EQ(*number, std::to_string(n));
        auto config = DecryptMapConfig(ReadFile(file));
        ASSERT_TRUE(config) << file << ": " << config.Error();
        EXPECT_EQ(config->level, static_cast<int>(n));
        EXPECT_TRUE(fs::exists(kAssets / (config->spriteMap + ".png"))) << config->spriteMap;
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
        EXPECT_EQ(levelc::BuildMapConfig(parsed.level, static_cast<int>(n)), shipped[n])
            << sources[n] << " differs from its shipped level " << n;
    }
}

TEST(LevelcShippedLevels, GentleStartEveryKindModerateCoins) {
    const auto shipped = Shipped();
    ASSERT_GE(shipped.size(), 6u);
    std::set<SecurityType> kinds;
    for (size_t n = 0; n < shipped.size(); ++n) {
        const MapConfig& m = shipped[n];
        if (n < 2) {
            EXPECT_TRUE(m.spawnSecurityConfigs.empty()) << "level " << n << " has danger";
        }
        EXPECT_GE(m.spawnCoinConfigs.size(), 8u) << "level " << n;
        EXPECT_LE(m.spawnCoinConfigs.size(), 20u) << "level " << n;
        for (const auto& s : m.spawnSecurityConfigs) kinds.insert(s.securityType);
    }
    for (SecurityType k :
         {SecurityType::Red, SecurityType::CanhQuatCong, SecurityType::CanhQuatThang,
          SecurityType::Quat1Canh, SecurityType::Ninja}) {
        EXPECT_TRUE(kinds.count(k)) << "no level uses kind " << static_cast<int>(k);
    }
}

// Same sources, same bytes; and on request only what the game reads.
TEST(LevelcCompiler, DeterministicAndCanWriteGameFilesOnly) {
    const auto sources = Sources();
    ASSERT_GE(sources.size(), 3u);
    const fs::path base = fs::temp_directory_path() / ("levelc_test_" + std::to_string(getpid()));
    fs::remove_all(base);
    const fs::path tool = fs::path(NIGHTSHIFT_BINARY_DIR) / "tools" / "levelc" / "levelc";
    std::string picked;
    for (const auto& s : {sources.front(), sources[sources.size() / 2], sources.back()}) {
        picked += " '" + s.string() + "'";
    }
    auto run = [&](const fs::path& out, const std::string& flags) {
        const std::string cmd = "'" + tool.string() + "' --out '" + out.string() + "' " + flags +
                                picked + " > /dev/null";
        return std::system(cmd.c_str());
    };
    ASSERT_EQ(run(base / "a", ""), 0);
    ASSERT_EQ(run(base / "b", "--game-files-only"), 0);
    // A stale file from an earlier run is swept away.
    std::ofstream(base / "b" / "MapConfig" / "stale.txt") << "old";
    ASSERT_EQ(run(base / "b", "--game-files-only"), 0);

    std::set<std::string> listA, listB;
    for (const auto& e : fs::recursive_directory_iterator(base / "a")) {
        if (e.is_regular_file()) listA.insert(fs::relative(e.path(), base / "a").string());
    }
    for (const auto& e : fs::recursive_directory_iterator(base / "b")) {
        if (e.is_regular_file()) listB.insert(fs::relative(e.path(), base / "b").string());
    }
    EXPECT_EQ(listA.size(), 9u);  // per level: picture, level file, readable JSON
    EXPECT_EQ(listB.size(), 6u);
    for (const std::string& f : listB) {
        EXPECT_TRUE(f.rfind("Maps/", 0) == 0 || f.rfind("MapConfig/", 0) == 0) << f;
        ASSERT_TRUE(listA.count(f)) << f;
        EXPECT_EQ(ReadFile(base / "a" / f), ReadFile(base / "b" / f))
            << f << " differs between runs";
    }
    fs::remove_all(base);
}

}  // namespace
