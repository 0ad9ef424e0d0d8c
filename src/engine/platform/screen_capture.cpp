#include "engine/platform/screen_capture.hpp"

#include <spdlog/spdlog.h>

#include <chrono>
#include <vector>

#include "engine/assets/png_writer.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/backend.hpp"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

double NowMs() {
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

struct Captures {
    std::vector<std::shared_ptr<CaptureJob>> waiting;  // pixels not yet read back
    std::vector<std::shared_ptr<CaptureJob>> writing;  // kept until their write has ended
    int framesWithoutPixels = 0;
    // Milliseconds the backend spent reading back the waiting captures' pixels, over frames,
    // and the frames since the frame they were drawn in.
    double readMs = 0.0;
    int readFrames = 0;
    bool askedInDrawn = false;
    bool readCounted = false;  // this frame's read went to captures already
    uint64_t frame = 0;        // frames ended since the first capture
    bool hooked = false;
    CaptureSettings settings;
};

Captures& C() {
    static auto* captures = new Captures();
    return *captures;
}

CaptureJob::Outcome Write(std::filesystem::path file, std::vector<uint8_t> rgba, int width,
                          int height, CaptureSettings settings) {
    CaptureJob::Outcome outcome;
    if (settings.writer) {
        outcome.error = settings.writer(file, width, height, rgba);
    } else {
        PngWriteTimes times;
        if (!WritePngFile(file, width, height, rgba, outcome.error, PixelOrder::BGRA,
                          settings.pngBands, &times) &&
            outcome.error.empty()) {
            outcome.error = "write failed";
        }
        outcome.encodeMs = times.encodeMs;
        outcome.fileMs = times.fileMs;
    }
    outcome.endedAt = NowMs();
    return outcome;
}

// Hands the pixels of one frame to the captures that asked for it, each writing on a thread
// of its own (or, without pixels, failing with the reason).
void StartWrites(std::vector<std::shared_ptr<CaptureJob>> jobs, std::vector<uint8_t> rgba,
                 int width, int height, bool drawn, double readMs, int readFrames) {
    Captures& c = C();
    Backend* backend = Backend::current();
    const CaptureSettings settings = c.settings;
    for (const auto& job : jobs) {
        if (!drawn) {
            job->Fail(backend ? "nothing was drawn to capture" : "no screen to capture");
            continue;
        }
        // Each capture of the same frame gets its own copy of the pixels.
        std::vector<uint8_t> pixels = (job == jobs.back()) ? std::move(rgba) : rgba;
#ifdef __EMSCRIPTEN__
        // No threads in the browser build: write now (the frame is over anyway).
        std::promise<CaptureJob::Outcome> done;
        done.set_value(Write(job->file(), std::move(pixels), width, height, settings));
        job->Start(done.get_future(), readMs, readFrames);
#else
        job->Start(std::async(std::launch::async, Write, job->file(), std::move(pixels), width,
                              height, settings),
                   readMs, readFrames);
#endif
        c.writing.push_back(job);
    }
}

void ResetRead() {
    Captures& c = C();
    c.framesWithoutPixels = 0;
    c.readMs = 0.0;
    c.readFrames = 0;
    c.askedInDrawn = false;
}

// Hands the pixels read back to the waiting captures. `again`: a window backend that has not
// read any may be asked once more (the capture came after this frame was drawn).
void Deliver(bool again) {
    Captures& c = C();
    if (c.waiting.empty()) return;
    Backend* backend = Backend::current();
    // The pixels come in parts over the next frames.
    if (again && backend && backend->ReadbackPending()) return;
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    const double started = NowMs();
    const bool drawn = backend && backend->TakeReadback(rgba, width, height);
    // The read itself happened in the backend's draws; this adds what handing it over cost.
    const double readMs = NowMs() - started + c.readMs;
    if (again && !drawn && backend && !backend->headless() && ++c.framesWithoutPixels < 3) {
        // Asked for after this frame was drawn: the next frame brings the pixels.
        backend->RequestReadback();
        return;
    }
    const int readFrames = c.readFrames;
    ResetRead();
    auto jobs = std::move(c.waiting);
    c.waiting.clear();
    StartWrites(std::move(jobs), std::move(rgba), width, height, drawn, readMs, readFrames);
}

// The backend has read the last part of a frame drawn for captures, at the start of a later
// frame's drawing: the writes start now rather than at that frame's end. Captures asked in this
// frame wait for it to be drawn.
void OnPixelsRead() {
    Captures& c = C();
    Backend* backend = Backend::current();
    std::vector<std::shared_ptr<CaptureJob>> drawnFor;
    for (size_t i = 0; i < c.waiting.size();) {
        if (c.waiting[i]->askedInFrame() < c.frame) {
            drawnFor.push_back(c.waiting[i]);
            c.waiting.erase(c.waiting.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (drawnFor.empty() || !backend) return;
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    const double started = NowMs();
    const bool drawn = backend->TakeReadback(rgba, width, height);
    const double readMs = NowMs() - started + c.readMs + backend->lastFrameStats().readbackMs;
    const int readFrames = c.readFrames + 1;
    ResetRead();
    // This frame's read is counted already.
    c.readCounted = true;
    StartWrites(std::move(drawnFor), std::move(rgba), width, height, drawn, readMs, readFrames);
}

// Frame phase EndOfFrame: the frame has been drawn; hand its pixels to the waiting captures.
void AfterDraw() {
    Captures& c = C();
    ++c.frame;
    for (size_t i = 0; i < c.writing.size();) {
        if (c.writing[i]->state() != CaptureJob::State::Pending) {
            c.writing.erase(c.writing.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (!c.waiting.empty() && Backend::current()) {
        if (!c.readCounted) c.readMs += Backend::current()->lastFrameStats().readbackMs;
        // Frames after the one drawn for the captures.
        if (c.askedInDrawn) ++c.readFrames;
        c.askedInDrawn = true;
    }
    c.readCounted = false;
    Deliver(true);
}

}  // namespace

CaptureJob::CaptureJob(std::filesystem::path file, uint64_t askedInFrame)
    : _file(std::move(file)), _askedInFrame(askedInFrame), _askedAt(NowMs()) {}

void CaptureJob::Start(std::future<Outcome> write, double readMs, int readFrames) {
    _pixelsTaken = true;
    _readMs = readMs;
    _readFrames = readFrames;
    _startedAt = NowMs();
    _write = std::move(write);
}

void CaptureJob::Fail(std::string error) {
    _pixelsTaken = true;
    _state = State::Failed;
    _error = std::move(error);
    spdlog::warn("screen capture into {} failed: {}", _file.string(), _error);
}

CaptureJob::State CaptureJob::state() {
    if (_state != State::Pending || !_write.valid()) return _state;
    if (_write.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return _state;
    Outcome outcome = _write.get();
    _writeMs = outcome.endedAt - _startedAt;
    _encodeMs = outcome.encodeMs;
    _fileMs = outcome.fileMs;
    _askToFileMs = outcome.endedAt - _askedAt;
    if (outcome.error.empty()) {
        _state = State::Written;
    } else {
        Fail(std::move(outcome.error));
    }
    return _state;
}

void CaptureJob::Wait() {
    if (_write.valid()) _write.wait();
    state();
}

std::shared_ptr<CaptureJob> ScreenCapture::CaptureScreenshot(std::filesystem::path file) {
    Captures& c = C();
    if (!c.hooked) {
        c.hooked = true;
        Engine::AddHook(Phase::EndOfFrame, AfterDraw);
        // A write left running when the game stops still finishes its file.
        Engine::AddHook(Phase::Shutdown, [] { WaitForWrites(); });
    }
    auto job = std::make_shared<CaptureJob>(std::move(file), c.frame);
    c.waiting.push_back(job);
    if (Backend* backend = Backend::current()) {
        backend->SetReadbackListener(OnPixelsRead);
        backend->SetReadbackParts(c.settings.readParts);
        backend->RequestReadback();
    }
    return job;
}

void ScreenCapture::Configure(const CaptureSettings& settings) {
    C().settings = settings;
    if (Backend* backend = Backend::current()) backend->SetReadbackParts(settings.readParts);
}

const CaptureSettings& ScreenCapture::settings() {
    return C().settings;
}

void ScreenCapture::WaitForWrites() {
    Captures& c = C();
    // A frame drawn for a capture whose pixels are still coming in parts: read the rest now.
    if (Backend* backend = Backend::current(); backend && backend->ReadbackPending()) {
        backend->FinishReadback();
        Deliver(false);
    }
    for (const auto& job : c.writing) job->Wait();
    c.writing.clear();
    // Captures asked for but never drawn (the loop stopped first) fail.
    for (const auto& job : c.waiting) job->Fail("the game stopped before the frame was drawn");
    c.waiting.clear();
}

}  // namespace engine
