#include "engine/render/sprite_renderer.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"

namespace engine {
namespace {
std::vector<SpriteRenderer*>& Registry() {
    static auto* all = new std::vector<SpriteRenderer*>();
    return *all;
}
Camera* g_main = nullptr;
}  // namespace

void SpriteRenderer::OnEnable() {
    Registry().push_back(this);
}

void SpriteRenderer::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<SpriteRenderer*>& SpriteRenderer::All() {
    return Registry();
}

void Camera::Awake() {
    if (!g_main) g_main = this;
}

void Camera::OnDestroy() {
    if (g_main == this) g_main = nullptr;
}

Camera* Camera::main() {
    return g_main;
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen, Vec2 screenSize) const {
    float unitsPerPixel = (orthographicSize * 2.0f) / screenSize.y;
    Vec3 c = transform().position();
    return {c.x + (screen.x - screenSize.x * 0.5f) * unitsPerPixel,
            c.y - (screen.y - screenSize.y * 0.5f) * unitsPerPixel, 0.0f};
}

Vec2 Camera::WorldToScreenPoint(Vec3 world, Vec2 screenSize) const {
    float pixelsPerUnit = screenSize.y / (orthographicSize * 2.0f);
    Vec3 c = transform().position();
    return {screenSize.x * 0.5f + (world.x - c.x) * pixelsPerUnit,
            screenSize.y * 0.5f - (world.y - c.y) * pixelsPerUnit};
}

}  // namespace engine
