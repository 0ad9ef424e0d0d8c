#include "services/json_lines_file.hpp"

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/files.hpp"

namespace {

namespace fs = std::filesystem;

// The events of a game played for months must not fill the disk: the file is rotated as the
// log is, keeping a bounded number of older files.
TEST(JsonLinesFile, RotatesOnceFullKeepingTwoOlderFiles) {
    const fs::path folder =
        fs::path(testing::TempDir()) / ("jsonl_rotate_" + std::to_string(getpid()));
    fs::remove_all(folder);
    // Each line is {"n":<3 digits>} and a line break: 10 bytes; 5 lines fill a file of 50.
    JsonLinesFile file(folder / "analytics.jsonl", 50, 2);
    for (int n = 100; n < 130; ++n) ASSERT_TRUE(file.Append({{"n", n}}));

    EXPECT_EQ(file.OlderFile(1), folder / "analytics.1.jsonl");
    EXPECT_EQ(ReadFile(folder / "analytics.jsonl"),
              "{\"n\":125}\n{\"n\":126}\n{\"n\":127}\n{\"n\":128}\n{\"n\":129}\n");
    EXPECT_EQ(ReadFile(folder / "analytics.1.jsonl").substr(0, 10), "{\"n\":120}\n");
    EXPECT_EQ(ReadFile(folder / "analytics.2.jsonl").substr(0, 10), "{\"n\":115}\n");
    EXPECT_FALSE(fs::exists(folder / "analytics.3.jsonl"));
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder)) total += entry.file_size();
    EXPECT_EQ(total, 150u);
    fs::remove_all(folder);
}

}  // namespace
