#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <string>

namespace engine {

// One screen capture: the pixels of the frame it was asked in, read back when that frame is
// drawn, then written as a PNG file. The write runs beside the frame loop (on a worker thread
// where there are threads), so asking for a capture never holds the game up for longer than
// the read-back; the main thread sees the outcome by polling state().
class CaptureJob {
public:
    enum class State { Pending, Written, Failed };

    explicit CaptureJob(std::filesystem::path file) : _file(std::move(file)) {}

    // Looks whether the write has finished; never waits.
    State state();
    // Why the capture failed ("" otherwise).
    const std::string& error() const { return _error; }
    const std::filesystem::path& file() const { return _file; }
    // Milliseconds the main thread spent reading the pixels back, and the write took.
    double readMs() const { return _readMs; }
    double writeMs() const { return _writeMs; }

    // Frame loop side, not for game code.
    bool pixelsTaken() const { return _pixelsTaken; }
    void Start(std::future<std::string> write, double readMs);
    void Fail(std::string error);
    void Wait();

private:
    std::filesystem::path _file;
    State _state = State::Pending;
    std::string _error;
    bool _pixelsTaken = false;
    std::future<std::string> _write;
    double _readMs = 0.0;
    double _writeMs = 0.0;
    double _startedAt = 0.0;
};

class ScreenCapture {
public:
    // Captures the frame now being made into `file` (a PNG). What the picture shows is what
    // this frame draws, at its end. A backend that draws nothing (headless) fails the job at
    // the end of the frame with a reason.
    static std::shared_ptr<CaptureJob> CaptureScreenshot(std::filesystem::path file);
    // Waits for every write still running (shutdown, benchmarks).
    static void WaitForWrites();
};

}  // namespace engine
