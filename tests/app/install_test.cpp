// An installed game runs from where it was installed: it finds its assets and settings beside
// its own executable, not in the tree it was built from.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/files.hpp"

namespace {

namespace fs = std::filesystem;

int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Install, PutsARunnableGameUnderThePrefix) {
    const fs::path prefix =
        fs::path(testing::TempDir()) / ("nightshift-install-" + std::to_string(getpid()));
    fs::remove_all(prefix);
    ASSERT_EQ(RunCommand("cmake --install '" NIGHTSHIFT_BINARY_DIR "' --prefix '" +
                         prefix.string() + "' > /dev/null"),
              0);
    const fs::path game = prefix / "bin" / "nightshift";
    ASSERT_TRUE(fs::is_regular_file(game));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/applications/nightshift.desktop"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/scalable/apps/nightshift.svg"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/nightshift/config/services.json"));
    EXPECT_FALSE(fs::exists(prefix / "share/nightshift/assets/MapJson"))
        << "the readable level copies stay in the build tree";

    // The first level's replay wins when played by the installed game: it found its levels,
    // pictures and sounds.
    const fs::path out = prefix / "trace.txt";
    ASSERT_EQ(
        RunCommand("'" + game.string() +
                   "' --headless --replay '" NIGHTSHIFT_TEST_DATA "/replays/level0.json' > '" +
                   out.string() + "' 2>/dev/null"),
        0);
    const std::string trace = ReadFile(out);
    EXPECT_NE(trace.find("\"popup\":\"win\""), std::string::npos) << trace.substr(0, 400);

    // And they were the installed ones, not the build tree's: without its installed levels the
    // installed game has none.
    fs::remove_all(prefix / "share/nightshift/assets/MapConfig");
    EXPECT_NE(RunCommand("'" + game.string() +
                         "' --headless --replay '" NIGHTSHIFT_TEST_DATA
                         "/replays/level0.json' > /dev/null 2>&1"),
              0);
    fs::remove_all(prefix);
}

}  // namespace
