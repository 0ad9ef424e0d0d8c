#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One screen capture: the pixels of the frame it was asked in, read back when that frame is
// drawn, then written as a PNG file. The write runs beside the frame loop (on a worker thread
// where there are threads), so asking for a capture never holds the game up for longer than
// the read-back; the main thread sees the outcome by polling state().
class CaptureJob {
public:
    enum class State { Pending, Written, Failed };

    // What the writer hands back: the error ("" when written) and what the write took.
    struct Outcome {
        std::string error;
        double encodeMs = 0.0;
        double fileMs = 0.0;
        double endedAt = 0.0;  // steady-clock milliseconds when the file was complete
    };

    CaptureJob(std::filesystem::path file, uint64_t askedInFrame);

    // Looks whether the write has finished; never waits.
    State state();
    // Why the capture failed ("" otherwise).
    const std::string& error() const { return _error; }
    const std::filesystem::path& file() const { return _file; }
    // Where the time went, in milliseconds: the main thread reading the pixels back (over
    // `readFrames` frames after the frame asked in), the write beside the loop from the pixels
    // handed over to the file complete (of it compressing, and the file itself), and from the
    // ask to the file complete. Known once the job is no longer pending.
    double readMs() const { return _readMs; }
    int readFrames() const { return _readFrames; }
    double writeMs() const { return _writeMs; }
    double encodeMs() const { return _encodeMs; }
    double fileMs() const { return _fileMs; }
    double askToFileMs() const { return _askToFileMs; }

    // Frame loop side, not for game code.
    bool pixelsTaken() const { return _pixelsTaken; }
    uint64_t askedInFrame() const { return _askedInFrame; }
    void Start(std::future<Outcome> write, double readMs, int readFrames);
    void Fail(std::string error);
    void Wait();

private:
    std::filesystem::path _file;
    State _state = State::Pending;
    std::string _error;
    bool _pixelsTaken = false;
    std::future<Outcome> _write;
    uint64_t _askedInFrame = 0;
    double _askedAt = 0.0;
    double _startedAt = 0.0;
    double _readMs = 0.0;
    int _readFrames = 0;
    double _writeMs = 0.0;
    double _encodeMs = 0.0;
    double _fileMs = 0.0;
    double _askToFileMs = 0.0;
};

// How captures are read back and written. The defaults are the game's; benchmarks compare
// others.
struct CaptureSettings {
    // Parts the frame's pixels are read back in, one a frame after the frame asked in (0: the
    // whole frame in the frame asked in, before it is shown, which waits for the renderer to
    // finish it). A 1080 x 1920 frame reads back in about 2 ms with desktop OpenGL (15 through
    // SDL's own read on a busy machine): one part has the pixels a frame earlier than two and
    // keeps the frame after well within a frame's time.
    int readParts = 1;
    // Bands the PNG's rows are compressed in side by side (0: one a core, up to 8).
    int pngBands = 0;
    // Another writer of the BGRA pixels (benchmarks measure the one the game had before);
    // returns the error, "" when written. Runs beside the frame loop.
    std::function<std::string(const std::filesystem::path& file, int width, int height,
                              const std::vector<uint8_t>& bgra)>
        writer;
};

class ScreenCapture {
public:
    // Captures the frame now being made into `file` (a PNG). What the picture shows is what
    // this frame draws, at its end. A backend that draws nothing (headless) fails the job at
    // the end of the frame with a reason.
    static std::shared_ptr<CaptureJob> CaptureScreenshot(std::filesystem::path file);
    // Waits for every write still running (shutdown, benchmarks).
    static void WaitForWrites();
    static void Configure(const CaptureSettings& settings);
    static const CaptureSettings& settings();
};

}  // namespace engine
