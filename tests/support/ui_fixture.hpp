#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/assets/resources.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/render/backend.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "support/engine_fixture.hpp"

// Building blocks for UI tests: a canvas, elements on it, and pointers as a player moves them
// (window pixels, as the platform queues them).
namespace ui_test {

inline engine::GameObject* MakeCanvas(int sortingOrder = 0, engine::Transform* parent = nullptr) {
    auto* go = engine::GameObject::Create("Canvas");
    if (parent) go->transform().SetParent(parent, false);
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->sortingOrder = sortingOrder;
    if (parent) canvas->overrideSorting = true;
    return go;
}

// A flat-colour image pinned to `anchor` of its parent, its centre `position` from there.
inline engine::Image* MakeImage(engine::GameObject* parent, engine::Vec2 anchor,
                                engine::Vec2 position, engine::Vec2 size, engine::Color color = {},
                                const char* name = "Image") {
    auto* go = engine::GameObject::Create(name);
    go->transform().SetParent(&parent->transform(), false);
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->Place(anchor, position, size);
    auto* image = go->AddComponent<engine::Image>();
    image->color = color;
    return image;
}

inline void Pointer(engine::InputEvent::Type type, engine::Vec2 at, int pointer = 0) {
    engine::Input::QueuePointer(type, at, pointer);
}
inline void Down(engine::Vec2 at, int pointer = 0) {
    Pointer(engine::InputEvent::Type::PointerDown, at, pointer);
}
inline void Move(engine::Vec2 at, int pointer = 0) {
    Pointer(engine::InputEvent::Type::PointerMove, at, pointer);
}
inline void Up(engine::Vec2 at, int pointer = 0) {
    Pointer(engine::InputEvent::Type::PointerUp, at, pointer);
}

// Canvas units (origin bottom-left, y up) to window pixels, as the canvas maps them now.
inline engine::Vec2 ToScreen(engine::Vec2 canvasPoint) {
    return engine::Canvas::CanvasToScreen().Apply(canvasPoint);
}

// Hides the window (or shows it again). The game runs on while it is hidden, but the renderer
// draws only the frames a capture or a readback asks for, as for a minimised window: a test that
// waits many frames for the game between captures then draws only the frames it reads. False
// when the window cannot be found.
inline bool ShowWindow(bool shown) {
    // The backend's window is the only one open: the last one made.
    SDL_Window* window = nullptr;
    for (uint32_t id = 1; id < 1024; ++id) {
        if (SDL_Window* w = SDL_GetWindowFromID(id)) window = w;
    }
    if (!window) return false;
    if (shown) {
        SDL_ShowWindow(window);
    } else {
        SDL_HideWindow(window);
    }
    return true;
}

}  // namespace ui_test

// A real window on SDL's offscreen video driver, read back by screen captures.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::Engine::Shutdown();
        _file = std::filesystem::temp_directory_path() /
                ("nightshift-ui-capture-" + std::to_string(::getpid()) + ".png");
    }
    void TearDown() override {
        engine::Engine::Shutdown();
        engine::Backend::Uninstall();
        std::filesystem::remove(_file);
    }
    // Opens (or reopens) the window at w x h; false when no window can open here.
    bool OpenWindow(int w, int h) {
        engine::Backend::Uninstall();
        auto backend = engine::MakeSdlBackend();
        if (!backend->Init({"test", w, h})) return false;
        engine::Backend::Install(std::move(backend));
        return true;
    }
    bool ShowWindow(bool shown) { return ui_test::ShowWindow(shown); }
    // Draws one frame and reads it back.
    bool Capture() {
        engine::Engine::Step(1.0 / 60.0);
        if (!engine::Backend::current()->CaptureScreen(_file)) return false;
        _picture = engine::DecodePictureFile(_file);
        return _picture != nullptr;
    }
    engine::Color PixelAt(float x, float yFromTop) const {
        if (!_picture) return {};
        return _picture->GetPixel(static_cast<int>(x),
                                  _picture->height() - 1 - static_cast<int>(yFromTop));
    }
    std::filesystem::path _file;
    std::shared_ptr<engine::Picture> _picture;
};

// Colour checks with a tolerance: OpenGL and the software renderer differ by a step or two.
inline bool Near(engine::Color a, engine::Color b, float tolerance = 0.06f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance;
}
