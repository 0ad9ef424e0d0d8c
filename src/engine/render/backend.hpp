#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class Picture;

// The window's icon (the one installed for the desktop menu too).
inline constexpr const char* kWindowIcon = "Icons/nightshift";

struct WindowConfig {
    std::string title = "Nightshift";
    // The window's size in screen points (a high-DPI screen draws more pixels in them).
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    // Off for a window that only shows (a replay being watched): the player's keys and
    // pointers are not passed on; closing the window and F11 still work.
    bool acceptInput = true;
    // Init leaves Input's screen size alone; the caller hands it screenSize() when it may (a
    // thread is laying the first frame out at the size it expects meanwhile).
    bool leaveInputSize = false;
};

// What the last drawn frame cost the backend.
struct RenderStats {
    int drawCalls = 0;       // geometry draws handed to the renderer
    int textureUploads = 0;  // textures made or updated
    int sprites = 0;         // world sprites drawn
    int uiTriangles = 0;
    // Milliseconds spent reading the frame's pixels back for a screen capture (0 without one).
    double readbackMs = 0.0;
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
    // Asks for the pixels of the next frame drawn. A backend may read them back over a few
    // frames after that one, so that no frame waits for the whole read (ReadbackPending).
    virtual void RequestReadback() {}
    // The parts a readback is read in, one a frame after the frame drawn for it; 0 reads the
    // whole frame in that frame, before it is shown.
    virtual void SetReadbackParts(int parts) { (void)parts; }
    // Whether the pixels of a frame drawn for a readback are still being read back.
    virtual bool ReadbackPending() const { return false; }
    // Reads what is left of a pending readback now (the game is stopping).
    virtual void FinishReadback() {}
    // Called as soon as the last part of a readback has been read, from inside Render before
    // the frame it runs in is drawn, so the pixels need not wait for that frame's end.
    void SetReadbackListener(std::function<void()> listener) {
        _readbackListener = std::move(listener);
    }
    // Hands over the pixels read back since the last call (top row first, 4 bytes a pixel,
    // BGRA: the order a GPU reads back without converting); false when none were read
    // (nothing asked, or a backend that draws nothing).
    virtual bool TakeReadback(std::vector<uint8_t>& bgra, int& width, int& height) {
        (void)bgra;
        (void)width;
        (void)height;
        return false;
    }
    virtual Vec2 screenSize() const = 0;
    virtual bool headless() const = 0;
    // Whether the run must play the same every time (headless, or a replay being watched):
    // things that finish on other threads are then waited for at a fixed frame.
    virtual bool deterministic() const { return headless(); }
    // Frames shown on the screen so far (none headless, none while the window is minimised or
    // hidden).
    virtual uint64_t presentCount() const { return 0; }
    // The window's size in screen points when it last was not fullscreen (to remember it for
    // the next run); zero when there is no window.
    virtual Vec2 windowedSize() const { return {}; }
    virtual RenderStats lastFrameStats() const { return {}; }
    // Readies a picture to be drawn, so the frame that first draws it does no more work for it
    // (its texture made, its pixels sent): a part of that each call, true once it is ready.
    // Pictures loaded in the background come here, a step a frame, before they are handed
    // over. A backend that draws nothing has nothing to do.
    virtual bool PrepareTexture(const Picture& picture) {
        (void)picture;
        return true;
    }

    // Installs `backend` as the running one and hooks it into the frame.
    static void Install(std::unique_ptr<Backend> backend);
    static Backend* current();
    static void Uninstall();

protected:
    void ReadbackDone() const {
        if (_readbackListener) _readbackListener();
    }

private:
    std::function<void()> _readbackListener;
};

std::unique_ptr<Backend> MakeNullBackend();
// The SDL2 window backend. Its Init fails, with a message saying why, when no window can
// open: no video, or no display (SDL would fall back to drawing off screen, which a player
// cannot see; tests ask for that driver by name with SDL_VIDEODRIVER=offscreen).
std::unique_ptr<Backend> MakeSdlBackend();

}  // namespace engine
