/*
 * Runs the engine's log setup on a scratch folder and checks what reaches the file, the fallback
 * and a capture. All of it goes through spdlog's process-wide default logger, which the tests
 * replace, so the fixture saves it before each test and restores it afterwards.
 */
#include "engine/core/log.hpp"
#include "support/files.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Puts back whatever default logger the test program had.
class EngineLog : public testing::Test {
protected:
    void SetUp() override {
        _previous = spdlog::default_logger();
        // The test name and process id keep test programs running side by side out of each other's
        // folder.
        _folder =
            fs::path(testing::TempDir()) /
            ("log_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "_" + std::to_string(getpid()));
        fs::remove_all(_folder);
        fs::create_directories(_folder);
    }
    void TearDown() override {
        // The logger is swapped back first, so the default one no longer writes into the folder
        // when it is deleted.
        spdlog::set_default_logger(_previous);
        fs::remove_all(_folder);
    }
    const fs::path& Folder() const { return _folder; }

private:
    std::shared_ptr<spdlog::logger> _previous;
    fs::path _folder;
};

TEST_F(EngineLog, FileHoldsEachLineAsSoonAsItIsLogged) {
    ASSERT_TRUE(engine::InitLog(Folder()));
    spdlog::info("level {} loaded", 3);
    spdlog::warn("no audio device; playing silent");
    spdlog::debug("below the level, not written");
    // No shutdown or flush call: a crash right now must not lose these lines.
    const std::string text = ReadFile(Folder() / engine::kLogFileName);
    EXPECT_NE(text.find("[info] level 3 loaded"), std::string::npos) << text;
    EXPECT_NE(text.find("[warning] no audio device; playing silent"), std::string::npos) << text;
    EXPECT_EQ(text.find("below the level"), std::string::npos) << text;
}

TEST_F(EngineLog, UnusableFolderFallsBackToConsole) {
    // A plain file stands where a folder is wanted, so no log file can be created beneath it.
    std::ofstream(Folder() / "not_a_folder") << "x";
    EXPECT_FALSE(engine::InitLog(Folder() / "not_a_folder"));
    spdlog::info("still logging");  // must not throw or crash
    engine::InitQuietLog();
    spdlog::error("dropped");
}

TEST_F(EngineLog, CaptureSeesLinesAndRestoresTheLogger) {
    engine::InitQuietLog();
    const auto quiet = spdlog::default_logger();
    {
        engine::LogCapture capture;
        spdlog::info("hello {}", "there");
        spdlog::warn("careful");
        spdlog::error("broken");
        // Count takes in the given level and everything more severe: info finds all 3 lines, warn
        // 2 and err 1.
        EXPECT_EQ(capture.Count(spdlog::level::info), 3u);
        EXPECT_EQ(capture.Count(spdlog::level::warn), 2u);
        EXPECT_EQ(capture.Count(spdlog::level::err), 1u);
        EXPECT_TRUE(capture.Contains("hello there"));
        ASSERT_EQ(capture.Lines().size(), 3u);
        EXPECT_EQ(capture.Lines()[1].level, spdlog::level::warn);
        EXPECT_EQ(capture.Lines()[1].text, "careful");
        capture.Clear();
        // Trace is the lowest level, so zero here means that no line of any level is left.
        EXPECT_EQ(capture.Count(spdlog::level::trace), 0u);
        {
            // The inner capture takes over the default logger and hands it back to the outer one
            // at the end of this scope, so captures must end in reverse order.
            engine::LogCapture inner;
            spdlog::info("inner only");
            EXPECT_TRUE(inner.Contains("inner only"));
        }
        spdlog::info("outer again");
        EXPECT_TRUE(capture.Contains("outer again"));
        EXPECT_FALSE(capture.Contains("inner only"));
    }
    // Compares the pointers: the very same logger must be back, not one set up alike.
    EXPECT_EQ(spdlog::default_logger(), quiet);
}

}  // namespace
