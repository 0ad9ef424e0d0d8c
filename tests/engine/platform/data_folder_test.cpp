/*
 * Checks how DefaultDataFolder picks a path from the environment and how EnsureDataFolder makes
 * one on disk. The first test sets both variables anew for each case through ScopedEnv; the second
 * works in a folder named after the process id, cleared before and after.
 */
#include "engine/platform/data_folder.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/scoped_env.hpp"

namespace {

namespace fs = std::filesystem;

TEST(PlatformDataFolder, FollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // XDG_DATA_HOME counts only when it is an absolute path: "relative/data" and an empty value
    // both fall through to HOME. When HOME is no use either, the result is an empty path.
    const Case cases[] = {
        {"/x/data", "/home/p", "/x/data/nightshift"},
        {nullptr, "/home/p", "/home/p/.local/share/nightshift"},
        {"", "/home/p", "/home/p/.local/share/nightshift"},
        {"relative/data", "/home/p", "/home/p/.local/share/nightshift"},
        {nullptr, nullptr, ""},
        {nullptr, "not/absolute", ""},
    };
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(engine::DefaultDataFolder(), fs::path(c.expected))
            << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)")
            << " HOME=" << (c.home ? c.home : "(unset)");
    }
}

TEST(PlatformDataFolder, CreatesMissingFolderAndRefusesAFile) {
    const fs::path root =
        fs::path(testing::TempDir()) / ("data_folder_" + std::to_string(getpid()));
    fs::remove_all(root);
    const fs::path folder = root / "deep" / "nightshift";

    std::string error;
    EXPECT_TRUE(engine::EnsureDataFolder(folder, &error)) << error;
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(engine::EnsureDataFolder(folder, &error)) << "an existing folder is fine";

    const fs::path blocked = root / "blocked";
    std::ofstream(blocked) << "a file, not a folder";
    EXPECT_FALSE(engine::EnsureDataFolder(blocked, &error));
    EXPECT_NE(error.find("blocked"), std::string::npos) << error;
    // An empty path, which is what DefaultDataFolder gives when neither variable helps, must be
    // refused too.
    EXPECT_FALSE(engine::EnsureDataFolder({}, &error));
    fs::remove_all(root);
}

}  // namespace
