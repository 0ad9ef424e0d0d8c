/*
 * Sets up where spdlog's default logger writes and lets a test record what passes through it. The
 * Init functions differ only in the sinks they hand to Install, which builds a fresh logger and
 * swaps it in. LogCapture swaps in a logger of its own and restores the earlier one on
 * destruction, so nested captures must end in reverse order.
 */
#include "engine/core/log.hpp"

#include <algorithm>
#include <exception>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine {

namespace {

constexpr const char* kLoggerName = "nightshift";
constexpr const char* kPattern = "[%Y-%m-%d %H:%M:%S.%e] [%l] %v";
constexpr std::size_t kMaxFileBytes = 1024 * 1024;
// Together with the current file this bounds the log at about 3 MiB.
constexpr std::size_t kOldFiles = 2;

void Install(std::vector<spdlog::sink_ptr> sinks) {
    auto logger = std::make_shared<spdlog::logger>(kLoggerName, sinks.begin(), sinks.end());
    logger->set_pattern(kPattern);
    // Debug and trace lines are dropped here, whichever sinks are installed.
    logger->set_level(spdlog::level::info);
    // The game logs little; flushing each line keeps the file whole up to a crash.
    logger->flush_on(spdlog::level::trace);
    spdlog::set_default_logger(std::move(logger));
}

spdlog::sink_ptr ConsoleSink() {
    return std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
}

}  // namespace

bool InitLog(const std::filesystem::path& dataDir) {
    std::vector<spdlog::sink_ptr> sinks{ConsoleSink()};
    const std::filesystem::path file = dataDir / kLogFileName;
    std::string failure;
    try {
        // The sink opens the file in its constructor and throws on failure, so nothing is pushed
        // and the console sink remains alone.
        sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            file.string(), kMaxFileBytes, kOldFiles));
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Install(std::move(sinks));
    // Reported only after Install, so that the warning goes through the new logger.
    if (!failure.empty()) {
        spdlog::warn("Log file {} cannot be opened ({}); logging to the console only",
                     file.string(), failure);
        return false;
    }
    return true;
}

void InitConsoleLog() {
    Install({ConsoleSink()});
}

void InitQuietLog() {
    Install({std::make_shared<spdlog::sinks::null_sink_mt>()});
}

// Shared by the capture and its sink, so a logger still held elsewhere after the capture ends
// writes to live memory.
struct LogCapture::Store {
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
};

namespace {

class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit CaptureSink(std::shared_ptr<LogCapture::Store> store) : _store(std::move(store)) {}

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The base class's mutex covers only calls into the sink; readers in LogCapture take this
        // one.
        std::lock_guard lock(_store->mutex);
        // The payload is a view valid only during the call, so the text is copied.
        _store->lines.push_back({msg.level, std::string(msg.payload.begin(), msg.payload.end())});
    }
    void flush_() override {}

private:
    std::shared_ptr<LogCapture::Store> _store;
};

}  // namespace

LogCapture::LogCapture() : _store(std::make_shared<Store>()), _previous(spdlog::default_logger()) {
    auto logger =
        std::make_shared<spdlog::logger>("capture", std::make_shared<CaptureSink>(_store));
    // Unlike the installed loggers, a capture also sees debug and trace lines.
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(std::move(logger));
}

LogCapture::~LogCapture() {
    spdlog::set_default_logger(_previous);
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(_store->mutex);
    return _store->lines;
}

std::size_t LogCapture::Count(spdlog::level::level_enum level) const {
    std::lock_guard lock(_store->mutex);
    // Levels rise with severity, so asking for warn also counts err and critical.
    return static_cast<std::size_t>(
        std::count_if(_store->lines.begin(), _store->lines.end(),
                      [level](const LogLine& line) { return line.level >= level; }));
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(_store->mutex);
    return std::any_of(_store->lines.begin(), _store->lines.end(), [text](const LogLine& line) {
        return line.text.find(text) != std::string::npos;
    });
}

void LogCapture::Clear() {
    std::lock_guard lock(_store->mutex);
    _store->lines.clear();
}

}  // namespace engine
