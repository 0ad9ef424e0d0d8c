/*
 * Runs the same writes through BackgroundWriter twice, once with the writer off and once with it
 * on, and checks the files and the outcomes told. SetUp makes an empty folder before it picks the
 * mode; the test submits its texts, calls Flush, and only then reads the files and the list its
 * callback filled. TearDown switches the writer off before it deletes the folder.
 */
#include "engine/platform/background_writer.hpp"
#include "support/files.hpp"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using engine::BackgroundWriter;

class Writer : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        _root = fs::path(testing::TempDir()) / ("writer_" + std::to_string(getpid()));
        fs::remove_all(_root);
        fs::create_directories(_root);
        BackgroundWriter::SetEnabled(GetParam());
    }
    void TearDown() override {
        BackgroundWriter::SetEnabled(false);
        fs::remove_all(_root);
    }
    fs::path _root;
};

// Texts for two files, the first one's changed three times: each file ends with its newest
// text, every outcome is told, and a file in a folder that is not there fails with a reason.
TEST_P(Writer, EachFileEndsWithItsNewestTextAndEveryOutcomeIsTold) {
    struct Outcome {
        bool ok;
        std::string error;
    };
    std::vector<Outcome> told;
    auto tell = [&told](bool ok, const std::string& error) { told.push_back({ok, error}); };
    const fs::path a = _root / "a.json";
    const fs::path b = _root / "b.json";
    BackgroundWriter::Submit(a, "a1", tell);
    BackgroundWriter::Submit(b, "b1", tell);
    BackgroundWriter::Submit(a, "a2", tell);
    BackgroundWriter::Submit(a, "a3", tell);
    BackgroundWriter::Submit(_root / "missing" / "c.json", "c1", tell);
    // With the writer on, some outcomes may still be to come here, so the count is known before
    // Flush only in the other mode.
    if (!GetParam()) {
        EXPECT_EQ(told.size(), 5u) << "with the writer off, each write is done at once";
    }
    BackgroundWriter::Flush();

    EXPECT_EQ(ReadFile(a), "a3");
    EXPECT_EQ(ReadFile(b), "b1");
    EXPECT_FALSE(fs::exists(_root / "a.json.tmp"));
    // Three is one outcome for each path: if "a1" and "a2" are both replaced while they wait,
    // "a3", "b1" and "c1" are left. Five means nothing was replaced.
    ASSERT_GE(told.size(), 3u) << "a waiting text may be replaced by a newer one, no more";
    ASSERT_LE(told.size(), 5u);
    for (size_t i = 0; i + 1 < told.size(); ++i) EXPECT_TRUE(told[i].ok) << i;
    // The write that must fail was submitted last and must be told last, so the loop above expects
    // success from all entries before it.
    EXPECT_FALSE(told.back().ok);
    EXPECT_NE(told.back().error.find("cannot create"), std::string::npos) << told.back().error;
}

INSTANTIATE_TEST_SUITE_P(OffAndOn, Writer, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Background" : "AtOnce";
                         });

}  // namespace
