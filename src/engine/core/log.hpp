#pragma once

// The engine log. Everything logs through spdlog's default logger, so callers simply write
// spdlog::info(...), spdlog::warn(...) and so on. Never log keys, tokens, unit ids or other
// settings values: name the setting, not its value.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/spdlog.h>

namespace engine {

// Name of the log file written in the data folder.
inline constexpr const char* kLogFileName = "nightshift.log";

// Makes the default logger write to the console (stderr) and to `dataDir`/nightshift.log
// (rotated at 1 MiB, two old files kept). Every line is flushed as it is written, so the file
// holds the last lines before a crash. When the file cannot be opened the log stays on the
// console, says so in one line, and false is returned. May be called again (e.g. after the data
// folder changed); the previous file is closed.
bool InitLog(const std::filesystem::path& dataDir);

// Console only, no file (tools, or before the data folder is known).
void InitConsoleLog();

// Drops every line: for tests and benchmarks that do not look at the log.
void InitQuietLog();

// One line of the log as a capture saw it.
struct LogLine {
    spdlog::level::level_enum level = spdlog::level::info;
    std::string text;
};

// Records every line logged through the default logger while it lives, then puts the previous
// default logger back. Meant for tests: `LogCapture capture; ...; capture.Count(warn)`.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    // Lines at `level` or above.
    std::size_t Count(spdlog::level::level_enum level) const;
    // Whether any line contains `text`.
    bool Contains(std::string_view text) const;
    void Clear();

    struct Store;

private:
    std::shared_ptr<Store> _store;
    std::shared_ptr<spdlog::logger> _previous;
};

}  // namespace engine
