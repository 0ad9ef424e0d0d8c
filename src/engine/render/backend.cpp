/*
 * Keeps the one running backend and ties it to the engine: installing hooks its event polling and
 * drawing into the frame and lets it ready pictures, and uninstalling undoes this before
 * destroying it.
 */
#include "engine/render/backend.hpp"

#include "engine/assets/resources.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"

namespace engine {
namespace {

std::unique_ptr<Backend> g_backend;
int g_eventsHook = 0;
int g_renderHook = 0;

class NullBackend final : public Backend {
public:
    bool Init(const WindowConfig& config) override {
        _size = {static_cast<float>(config.width), static_cast<float>(config.height)};
        Input::SetScreenSize(_size);
        return true;
    }
    void PollEvents() override {}
    void Render() override {}
    bool CaptureScreen(const std::filesystem::path&) override { return false; }
    Vec2 screenSize() const override { return _size; }
    bool headless() const override { return true; }

private:
    Vec2 _size{1080.0f, 1920.0f};
};

}  // namespace

std::unique_ptr<Backend> MakeNullBackend() {
    return std::make_unique<NullBackend>();
}

void Backend::Install(std::unique_ptr<Backend> backend) {
    // The previous backend goes first: its hook ids would be overwritten below, and its hooks
    // could then no longer be removed.
    Uninstall();
    g_backend = std::move(backend);
    g_eventsHook = Engine::AddHook(Phase::Events, [] { g_backend->PollEvents(); });
    g_renderHook = Engine::AddHook(Phase::Render, [] { g_backend->Render(); });
    // Without a backend the answer is true, so a picture counts as ready at once.
    Resources::SetPictureFinisher(
        [](const Picture& picture) { return !g_backend || g_backend->PrepareTexture(picture); });
}

Backend* Backend::current() {
    return g_backend.get();
}

void Backend::Uninstall() {
    if (!g_backend) return;
    // Both hooks use g_backend without a null check, so they are removed before it is reset.
    Engine::RemoveHook(g_eventsHook);
    Engine::RemoveHook(g_renderHook);
    Resources::SetPictureFinisher(nullptr);
    g_backend.reset();
}

}  // namespace engine
