#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

struct WindowConfig {
    std::string title = "Nightshift";
    int width = 540;
    int height = 960;
};

// The platform: window, events, drawing, screen capture. The null backend runs the whole game
// headless (tests, replays, --headless).
class Backend {
public:
    virtual ~Backend() = default;
    virtual bool Init(const WindowConfig& config) = 0;
    // Frame phase Events: window and input events into engine::Input.
    virtual void PollEvents() = 0;
    // Frame phase Render.
    virtual void Render() = 0;
    // Saves what the last frame drew as a PNG; false when nothing can be captured.
    virtual bool CaptureScreen(const std::filesystem::path& file) = 0;
    // Asks for the pixels of the next frame drawn, read back just before it is shown.
    virtual void RequestReadback() {}
    // Hands over the pixels read back since the last call (RGBA, top row first); false when
    // none were read (nothing asked, or a backend that draws nothing).
    virtual bool TakeReadback(std::vector<uint8_t>& rgba, int& width, int& height) {
        (void)rgba;
        (void)width;
        (void)height;
        return false;
    }
    virtual Vec2 screenSize() const = 0;
    virtual bool headless() const = 0;

    // Installs `backend` as the running one and hooks it into the frame.
    static void Install(std::unique_ptr<Backend> backend);
    static Backend* current();
    static void Uninstall();
};

std::unique_ptr<Backend> MakeNullBackend();
// The SDL2 window backend; null if SDL video cannot start.
std::unique_ptr<Backend> MakeSdlBackend();

}  // namespace engine
