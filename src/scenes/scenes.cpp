#include "scenes/scenes.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/palette.hpp"
#include "common/singleton.hpp"
#include "engine/assets/resources.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/spread_work.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/hero/keyboard_controls.hpp"
#include "game/play/death_replay.hpp"
#include "game/play/ghost_path.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/play/skill_controls.hpp"
#include "game/progress/player_data.hpp"
#include "game/tutorial/game_play_ui_manager_tutorial.hpp"
#include "game/tutorial/tutorial_completion.hpp"
#include "ui/popups/result_popups.hpp"
#include "game/tutorial/tutorial_content.hpp"
#include "game/tutorial/tutorial_controller.hpp"
#include "game/tutorial/tutorial_controls.hpp"
#include "game/tutorial/tutorial_hints.hpp"
#include "game/tutorial/tutorial_lift.hpp"
#include "game/world/const.hpp"
#include "game/world/store_house.hpp"
#include "scenes/hud_controls.hpp"
#include "scenes/screens_setup.hpp"
#include "scenes/services_setup.hpp"
#include "scenes/templates.hpp"
#include "ui/screens/game_play_ui_manager.hpp"
#include "ui/screens/level_popups_ahead.hpp"
#include "ui/screens/home_ui_manager.hpp"
#include "ui/widgets.hpp"

using engine::GameObject;

namespace {

GameObject* UiChild(GameObject& parent, const char* name) {
    auto* go = GameObject::Create(name);
    go->transform().SetParent(&parent.transform(), false);
    go->AddComponent<engine::RectTransform>();
    return go;
}

constexpr const char* kTutorialCoin = "Prefabs/CoinTutorial";
constexpr const char* kAimPicture = "Sprites/aim";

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

// The level scene's objects; the tutorial scene is the same with its own coins and controls.
GamePlayManager* BuildLevel(bool tutorial) {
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
    map->sprCoating->color = Palette::Coating;
    map->sprCoating->SetEnabled(false);

    auto* coins = GameObject::Create("Coins");
    coins->transform().SetParent(&mapObject->transform(), false);
    map->coinType1 = engine::Templates::Instantiate(tutorial ? kTutorialCoin : "Prefabs/Coin1");
    if (map->coinType1) {
        map->coinType1->SetActive(false);
        map->coinType1->transform().SetParent(&coins->transform(), false);
    }

    auto* controller = GameObject::Create("GamePlayManager");
    auto* gm = controller->AddComponent<GamePlayManager>();
    gm->storeHouse = map;
    if (!tutorial) controller->AddComponent<KeyboardControls>();
    {
        // The skills from the keyboard; in the tutorial H goes through its HUD as its hammer
        // button does.
        auto* skillKeys = controller->AddComponent<SkillControls>();
        auto* highlight = GameObject::Create("AimHighlight");
        auto* ring = highlight->AddComponent<engine::SpriteRenderer>();
        ring->sprite = engine::Resources::LoadPicture(kAimPicture);
        ring->size = {1.2f, 1.2f};
        ring->sortingLayer = SortingLayer::Markers;
        highlight->SetActive(false);
        skillKeys->highlight = highlight;
    }
    controller->AddComponent<DeathReplay>();
    controller->AddComponent<GhostPath>();

    auto* hud = GameObject::Create("GamePlayUIManager");
    GamePlayUIManager* ui = tutorial ? hud->AddComponent<GamePlayUIManagerTutorial>()
                                     : hud->AddComponent<GamePlayUIManager>();
    gm->playUIManager = ui;
    hud->AddComponent<LevelPopupsAhead>();

    // The HUD's canvas, over the map: the steering controls, the clock, coins, skills, pause.
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    widgets::Fill(*canvas);
    ui->controll = BuildMoveControls(*canvas, tutorial);
    // The tutorial teaches the direction buttons, whose release lets a held step go on: it
    // shows them whichever control the player chose.
    if (tutorial) ui->controll[0] = ui->controll[1];
    BuildHud(*canvas, *ui);
    return gm;
}

void BuildGamePlay() {
    BuildLevel(false);
}

// The tutorial: the level scene on the tutorial's own warehouse, with the step controller, the
// pointing hand and the tutorial variants of the coins and controls. It starts the player
// record itself, since a first run comes here before the home screen.
void BuildTutorials() {
    if (!PlayerData::Instance) PlayerData::LoadPlayerData();
    GamePlayManager* gm = BuildLevel(true);
    gm->levelResource = std::string(TutorialContent::kLevelResource);
    gm->onEndLevel = [](GameStatus status) {
        if (status == GameStatus::Win) {
            TutorialController* tutorial = TutorialController::_this.Get();
            if (tutorial && tutorial->handPosIndex == 6) tutorial->NextStep();
            if (auto* popup = VelPlugins::CompletePopup::Instance()) popup->Show();
        } else {
            // Caught: the tutorial starts over; there is nothing to lose or revive.
            engine::SceneManager::LoadScene(Const::Tutorials);
        }
        return true;
    };

    auto* controller = engine::GameObject::Find("GamePlayManager");
    auto* keys = controller->AddComponent<KeyboardControlsTutorial>();
    GameObject* buttons = gm->playUIManager->controll[1];
    auto* moveUI = buttons->GetComponent<MoveUITutorial>();
    GameObject* canvas = engine::GameObject::Find("Canvas");

    // The hammer button, between the two groups of direction buttons.
    auto* hammerButton = UiChild(*canvas, "BtnHammer");
    hammerButton->GetComponent<engine::RectTransform>()->Place(
        {0.5f, 0.0f}, TutorialContent::kHammerButton, {180.0f, 180.0f});
    auto* hammerBack = hammerButton->AddComponent<engine::Image>();
    hammerBack->SetSprite("Sprites/UI/skill_button");
    hammerBack->color = Palette::Control;
    hammerBack->alphaHitTestMinimumThreshold = 0.5f;
    auto* hammerIcon = UiChild(*hammerButton, "Icon");
    hammerIcon->GetComponent<engine::RectTransform>()->Stretch(35.0f, 35.0f, 35.0f, 35.0f);
    auto* icon = hammerIcon->AddComponent<engine::Image>();
    icon->SetSprite("Sprites/hammer");
    icon->raycastTarget = false;
    GamePlayUIManager* hud = gm->playUIManager;
    hammerButton->AddComponent<engine::Button>()->onClick.AddListener(
        [hud] { hud->HammerSkill(); });

    // The hint above the direction buttons while none is held.
    auto* hold = UiChild(*canvas, "TxtHold");
    // Between the two groups of buttons, under the thumbs.
    hold->GetComponent<engine::RectTransform>()->Place({0.5f, 0.0f}, {115.0f, 410.0f},
                                                       {340.0f, 120.0f});
    auto* holdText = hold->AddComponent<engine::Text>();
    holdText->fontSize = 38.0f;
    holdText->alignment = engine::TextAnchor::MiddleCenter;
    holdText->color = Palette::TextQuiet;
    holdText->SetText(TutorialContent::kHoldHint);
    moveUI->tmeshHold = holdText;
    keys->tmeshHold = holdText;

    // The tutorial's own canvas, above the HUD and the lifted control: the step's text and the
    // pointing hand. Neither takes touches.
    auto* tutorialCanvas = GameObject::Create("TutorialCanvas");
    tutorialCanvas->AddComponent<engine::RectTransform>();
    tutorialCanvas->AddComponent<engine::Canvas>()->sortingOrder = 5;
    auto* panel = UiChild(*tutorialCanvas, "StepPanel");
    panel->GetComponent<engine::RectTransform>()->Place({0.5f, 1.0f}, {0.0f, -100.0f},
                                                        {1000.0f, 150.0f});
    auto* panelImage = panel->AddComponent<engine::Image>();
    panelImage->color = Palette::Panel;
    panelImage->raycastTarget = false;
    auto* label = UiChild(*panel, "StepText");
    label->GetComponent<engine::RectTransform>()->Stretch(30.0f, 10.0f, 30.0f, 10.0f);
    auto* text = label->AddComponent<engine::Text>();
    text->font = "Fonts/Comfortaa-Bold";
    text->fontSize = 46.0f;
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->color = Palette::Text;
    auto* hints = tutorialCanvas->AddComponent<TutorialHints>();
    hints->label = text;
    hints->panel = panel;

    auto* hand = UiChild(*tutorialCanvas, "Hand");
    // The fingertip (top middle of the picture) is the point the hand's position names.
    hand->GetComponent<engine::RectTransform>()->Place(
        {0.5f, 0.5f}, TutorialContent::kSteps[0].handPos, {120.0f, 150.0f}, {0.47f, 1.0f});
    auto* handImage = hand->AddComponent<engine::Image>();
    handImage->SetSprite("Sprites/hand");
    handImage->raycastTarget = false;

    auto* tutorialObject = GameObject::Create("TutorialController");
    auto* tutorial = tutorialObject->AddComponent<TutorialController>();
    tutorial->gobHand = hand;
    for (const auto& step : TutorialContent::kSteps) tutorial->handPos.push_back(step.handPos);
    tutorial->control = {buttons, {}, {}, {}, hammerButton, {}, buttons};
    tutorialObject->AddComponent<CompleteTutPopup>();
}

// The pictures a scene's build loads at once (its objects' sprites), so that where one thread
// does all the loading they are made a part a frame before it is built (see ScenePicturesIn).
std::vector<std::string> PicturesBuiltWith(const std::string& scene) {
    std::vector<std::string> pictures;
    const char* coin = scene == Const::GamePlayScene ? "Prefabs/Coin1"
                       : scene == Const::Tutorials   ? kTutorialCoin
                                                     : nullptr;
    if (coin) {
        pictures = engine::Templates::Pictures(coin);
        pictures.push_back(kAimPicture);
    }
    return pictures;
}

// The scene change waits, the old scene playing on, until the pictures the new scene's build
// loads are in memory, made a part a frame by the background loads.
bool ScenePicturesIn(const std::string& scene) {
    using Load = engine::ResourceRequest<std::shared_ptr<const engine::Picture>>;
    static std::string asked;
    static std::vector<std::shared_ptr<Load>> loads;
    if (asked != scene || loads.empty()) {
        asked = scene;
        loads.clear();
        for (const std::string& picture : PicturesBuiltWith(scene)) {
            loads.push_back(engine::Resources::LoadPictureAsync(picture));
        }
    }
    const bool in = std::all_of(loads.begin(), loads.end(),
                                [](const auto& load) { return load->isSettled(); });
    // Once built, the scene holds them: the requests go (the next change asks afresh).
    if (in) {
        loads.clear();
        asked.clear();
    }
    return in;
}

}  // namespace

void BuildLevelScene() {
    BuildGamePlay();
}

void RegisterScenes() {
    RegisterTemplates();
    engine::SceneManager::Register(std::string(Const::HomeScene), BuildHome);
    engine::SceneManager::Register(std::string(Const::GamePlayScene), BuildGamePlay);
    engine::SceneManager::Register(std::string(Const::Tutorials), BuildTutorials);
    // In the browser the main thread does all the loading: a scene change is spread over
    // frames (the desktop loads on threads, and headless runs change in one frame, as the
    // traces expect).
    if (engine::Resources::loadingAPartAFrame()) {
        engine::SceneManager::SpreadOverFrames(ScenePicturesIn);
        engine::SpreadWork::SetOn(true);
    }
}

std::string FirstScene() {
    // A first run is taught the game before anything else, until the tutorial is completed. A
    // level asked for by name (the command line, a replay of a level) goes there at once.
    if (GameLaunch::startLevel || TutorialCompleted()) return std::string(Const::HomeScene);
    return std::string(Const::Tutorials);
}
