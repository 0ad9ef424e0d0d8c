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
    // Milliseconds the backend spent reading back the waiting captures' pixels, over frames.
    double readMs = 0.0;
    bool hooked = false;
};

Captures& C() {
    static auto* captures = new Captures();
    return *captures;
}

std::string Write(std::filesystem::path file, std::vector<uint8_t> rgba, int width, int height) {
    std::string error;
    if (!WritePngFile(file, width, height, rgba, error, PixelOrder::BGRA))
        return error.empty() ? "write failed" : error;
    return {};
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
    c.framesWithoutPixels = 0;
    c.readMs = 0.0;
    auto jobs = std::move(c.waiting);
    c.waiting.clear();
    for (const auto& job : jobs) {
        if (!drawn) {
            job->Fail(backend ? "nothing was drawn to capture" : "no screen to capture");
            continue;
        }
        // Each capture of the same frame gets its own copy of the pixels.
        std::vector<uint8_t> pixels = (job == jobs.back()) ? std::move(rgba) : rgba;
#ifdef __EMSCRIPTEN__
        // No threads in the browser build: write now (the frame is over anyway).
        std::promise<std::string> done;
        done.set_value(Write(job->file(), std::move(pixels), width, height));
        job->Start(done.get_future(), readMs);
#else
        job->Start(
            std::async(std::launch::async, Write, job->file(), std::move(pixels), width, height),
            readMs);
#endif
        c.writing.push_back(job);
    }
}

// Frame phase EndOfFrame: the frame has been drawn; hand its pixels to the waiting captures.
void AfterDraw() {
    Captures& c = C();
    for (size_t i = 0; i < c.writing.size();) {
        if (c.writing[i]->state() != CaptureJob::State::Pending) {
            c.writing.erase(c.writing.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (!c.waiting.empty() && Backend::current()) {
        c.readMs += Backend::current()->lastFrameStats().readbackMs;
    }
    Deliver(true);
}

}  // namespace

void CaptureJob::Start(std::future<std::string> write, double readMs) {
    _pixelsTaken = true;
    _readMs = readMs;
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
    _writeMs = NowMs() - _startedAt;
    std::string error = _write.get();
    if (error.empty()) {
        _state = State::Written;
    } else {
        Fail(std::move(error));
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
    auto job = std::make_shared<CaptureJob>(std::move(file));
    c.waiting.push_back(job);
    if (Backend* backend = Backend::current()) backend->RequestReadback();
    return job;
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
