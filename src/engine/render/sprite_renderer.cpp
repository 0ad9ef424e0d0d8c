/*
 * Keeps a list of enabled sprite renderers with a change counter, and converts between window
 * pixels and world units for an orthographic camera. Enabling and disabling a renderer edit the
 * list and raise the counter, so a reader can compare counters instead of lists. The first camera
 * to wake stays the main one until it is destroyed.
 */
#include "engine/render/sprite_renderer.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/render/screen.hpp"

namespace engine {
namespace {
std::vector<SpriteRenderer*>& Registry() {
    // Never freed, so a renderer disabled during static destruction still finds a live list.
    static auto* all = new std::vector<SpriteRenderer*>();
    return *all;
}
Camera* g_main = nullptr;
uint64_t g_version = 0;
}  // namespace

void SpriteRenderer::OnEnable() {
    Registry().push_back(this);
    ++g_version;
}

void SpriteRenderer::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    ++g_version;
}

uint64_t SpriteRenderer::registryVersion() {
    return g_version;
}

const std::vector<SpriteRenderer*>& SpriteRenderer::All() {
    return Registry();
}

void Camera::Awake() {
    if (!g_main) g_main = this;
}

void Camera::OnDestroy() {
    // No other camera is promoted: main() is null until another Awake runs.
    if (g_main == this) g_main = nullptr;
}

Camera* Camera::main() {
    return g_main;
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen, Vec2 screenSize) const {
    PixelRect view = Screen::ViewportFor(screenSize);
    float unitsPerPixel = view.h > 0.0f ? (orthographicSize * 2.0f) / view.h : 0.0f;
    Vec3 c = transform().position();
    // With orthographicSize 8 and a view 800 high, 100 pixels above centre is 2 units up.
    return {c.x + (screen.x - view.x - view.w * 0.5f) * unitsPerPixel,
            c.y - (screen.y - view.y - view.h * 0.5f) * unitsPerPixel, 0.0f};
}

Vec2 Camera::WorldToScreenPoint(Vec3 world, Vec2 screenSize) const {
    PixelRect view = Screen::ViewportFor(screenSize);
    float pixelsPerUnit = view.h / (orthographicSize * 2.0f);
    Vec3 c = transform().position();
    return {view.x + view.w * 0.5f + (world.x - c.x) * pixelsPerUnit,
            view.y + view.h * 0.5f - (world.y - c.y) * pixelsPerUnit};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const {
    return ScreenToWorldPoint(screen, Screen::size());
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const {
    return WorldToScreenPoint(world, Screen::size());
}

}  // namespace engine
