#include "scenes/scenes.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace {

void BuildHome() {
    auto* cam = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    cam->orthographicSize = 8.0f;
}

}  // namespace

void RegisterScenes() { engine::SceneManager::Register("Home", BuildHome); }

std::string FirstScene() { return "Home"; }
