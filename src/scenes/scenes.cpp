#include "scenes/scenes.hpp"

#include "common/singleton.hpp"
#include "engine/assets/resources.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "game/hero/keyboard_controls.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/progress/player_data.hpp"
#include "game/world/const.hpp"
#include "game/world/store_house.hpp"
#include "scenes/hud_controls.hpp"
#include "scenes/screens_setup.hpp"
#include "scenes/services_setup.hpp"
#include "scenes/templates.hpp"
#include "ui/screens/game_play_ui_manager.hpp"
#include "ui/screens/home_ui_manager.hpp"
#include "ui/widgets.hpp"

using engine::GameObject;

namespace {

// The whole map is on screen: 9 x 16 units on a 9:16 portrait screen.
constexpr float kViewHalfHeight = 8.0f;

void AddCamera() {
    auto* cam = GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    cam->orthographicSize = kViewHalfHeight;
    cam->background = {0.03f, 0.035f, 0.06f, 1.0f};
}

void BuildHome() {
    EnsureServices();
    AddCamera();
    BuildHomeScreen();
}

void BuildGamePlay() {
    EnsureServices();
    AddCamera();

    auto* mapObject = GameObject::Create("StoreHouse");
    auto* map = mapObject->AddComponent<StoreHouse>();

    auto* picture = GameObject::Create("Map");
    picture->transform().SetParent(&mapObject->transform(), false);
    map->sprStoreHouse = picture->AddComponent<engine::SpriteRenderer>();
    map->sprStoreHouse->sortingLayer = SortingLayer::Map;

    auto* coating = GameObject::Create("Coating");
    coating->transform().SetParent(&mapObject->transform(), false);
    map->sprCoating = coating->AddComponent<engine::SpriteRenderer>();
    map->sprCoating->sortingLayer = SortingLayer::Coating;
    map->sprCoating->color = {0.2f, 0.25f, 0.4f, 0.75f};
    map->sprCoating->SetEnabled(false);

    auto* coins = GameObject::Create("Coins");
    coins->transform().SetParent(&mapObject->transform(), false);
    map->coinType1 = engine::Templates::Instantiate("Prefabs/Coin1");
    if (map->coinType1) {
        map->coinType1->SetActive(false);
        map->coinType1->transform().SetParent(&coins->transform(), false);
    }

    auto* controller = GameObject::Create("GamePlayManager");
    auto* gm = controller->AddComponent<GamePlayManager>();
    gm->storeHouse = map;
    controller->AddComponent<KeyboardControls>();

    auto* hud = GameObject::Create("GamePlayUIManager");
    auto* ui = hud->AddComponent<GamePlayUIManager>();
    gm->playUIManager = ui;

    // The HUD's canvas, over the map: the steering controls, the clock, coins, skills, pause.
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    widgets::Fill(*canvas);
    ui->controll = BuildMoveControls(*canvas);
    BuildHud(*canvas, *ui);
}

}  // namespace

void RegisterScenes() {
    RegisterTemplates();
    engine::SceneManager::Register(std::string(Const::HomeScene), BuildHome);
    engine::SceneManager::Register(std::string(Const::GamePlayScene), BuildGamePlay);
}

std::string FirstScene() {
    return std::string(Const::HomeScene);
}
