#include "scenes/hud_controls.hpp"

#include "common/palette.hpp"
#include "engine/core/game_object.hpp"
#include "engine/tween/opacity_group.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/hero/joystick.hpp"
#include "game/hero/move_ui.hpp"
#include "game/tutorial/tutorial_controls.hpp"

using engine::GameObject;
using engine::Vec2;

namespace {

constexpr float kButton = 200.0f;  // direction buttons, well above the 120-unit touch minimum
constexpr float kMargin = 40.0f;
// The bottom row's centre above the screen's bottom edge: the buttons' lower rims lie over the
// map's outer wall, not over its floor.
constexpr float kLow = 150.0f;
constexpr float kPressedScale = 0.92f;  // a held button's arrow, pressed in

GameObject* Child(GameObject& parent, const char* name) {
    auto* go = GameObject::Create(name);
    go->transform().SetParent(&parent.transform(), false);
    go->AddComponent<engine::RectTransform>();
    return go;
}

// A direction button whose press calls `press` and whose release, or a finger sliding off it,
// calls `release`. The buttons lie over the map's bottom corners, where coins and the bends of
// routes are in some levels: at rest only a faint disc, the rim and the arrow are drawn, so the
// floor shows through; a finger on one fills the disc in and presses the arrow in. The disc is
// the button's picture and takes the touches; the rim and arrow over it take none, so the
// pressed look never changes where the button can be held.
engine::Image* DirectionButton(GameObject& parent, const char* name, Vec2 anchor, Vec2 at,
                               float turn, MoveUI* ui, void (MoveUI::*press)(),
                               void (MoveUI::*release)()) {
    GameObject* go = Child(parent, name);
    auto* rt = go->GetComponent<engine::RectTransform>();
    rt->Place(anchor, at, {kButton, kButton});
    go->transform().SetLocalRotation(turn);
    auto* disc = go->AddComponent<engine::Image>();
    disc->SetSprite("Sprites/UI/dir_button");
    disc->color = Palette::ControlRest;
    GameObject* markObject = Child(*go, "Mark");
    markObject->GetComponent<engine::RectTransform>()->Stretch();
    auto* mark = markObject->AddComponent<engine::Image>();
    mark->SetSprite("Sprites/UI/dir_button_mark");
    mark->color = Palette::ControlMarkRest;
    mark->raycastTarget = false;
    auto look = [disc, mark](bool pressed) {
        disc->color = pressed ? Palette::ControlPressed : Palette::ControlRest;
        mark->color = pressed ? Palette::Hero : Palette::ControlMarkRest;
        const float s = pressed ? kPressedScale : 1.0f;
        mark->transform().SetLocalScale({s, s, 1.0f});
    };
    auto* trigger = go->AddComponent<engine::EventTrigger>();
    trigger->Add(engine::EventTriggerType::PointerDown, [ui, press, look] {
        look(true);
        (ui->*press)();
    });
    auto let = [ui, release, look] {
        look(false);
        (ui->*release)();
    };
    trigger->Add(engine::EventTriggerType::PointerUp, let);
    trigger->Add(engine::EventTriggerType::PointerExit, let);
    return disc;
}

GameObject* BuildButtons(GameObject& canvas, bool tutorial) {
    GameObject* root = Child(canvas, "MoveUI");
    root->GetComponent<engine::RectTransform>()->Stretch();
    MoveUI* ui = tutorial ? root->AddComponent<MoveUITutorial>() : root->AddComponent<MoveUI>();
    // Left and right under the left thumb, up and down under the right one.
    const float low = kLow;
    const float side = kMargin + kButton * 0.5f;
    ui->btnLeft = DirectionButton(*root, "BtnLeft", {0, 0}, {side, low}, 180.0f, ui,
                                  &MoveUI::MoveLeft, &MoveUI::ExitHorizontal);
    ui->btnRight = DirectionButton(*root, "BtnRight", {0, 0}, {side + kButton + 30.0f, low}, 0.0f,
                                   ui, &MoveUI::MoveRight, &MoveUI::ExitHorizontal);
    ui->btnUp = DirectionButton(*root, "BtnUp", {1, 0}, {-side, low + kButton + 30.0f}, 90.0f, ui,
                                &MoveUI::MoveUp, &MoveUI::ExitVertical);
    ui->btnDown = DirectionButton(*root, "BtnDown", {1, 0}, {-side, low}, -90.0f, ui,
                                  &MoveUI::MoveDown, &MoveUI::ExitVertical);
    return root;
}

GameObject* BuildJoystick(GameObject& canvas) {
    GameObject* root = Child(canvas, "Joystick");
    root->GetComponent<engine::RectTransform>()->Stretch();
    auto* group = root->AddComponent<engine::OpacityGroup>();
    group->alpha = 0.0f;  // shown while a finger is on it

    // The touch area: the lower third of the screen, invisible but taking touches.
    GameObject* area = Child(*root, "TouchArea");
    auto* areaRect = area->GetComponent<engine::RectTransform>();
    areaRect->anchorMin = {0.0f, 0.0f};
    areaRect->anchorMax = {1.0f, 0.0f};
    areaRect->pivot = {0.5f, 0.0f};
    areaRect->sizeDelta = {0.0f, 640.0f};
    areaRect->SetAnchoredPosition({0.0f, 0.0f});
    area->AddComponent<engine::Image>()->color = {1, 1, 1, 0};
    auto* touch = area->AddComponent<CanvasJoystick>();

    GameObject* base = Child(*root, "Pad");
    auto* padRect = base->GetComponent<engine::RectTransform>();
    padRect->Place({0.5f, 0.0f}, {0.0f, 300.0f}, {360.0f, 360.0f});
    auto* baseImage = base->AddComponent<engine::Image>();
    baseImage->SetSprite("Sprites/UI/joystick_base");
    baseImage->color = Palette::Control;
    baseImage->raycastTarget = false;

    GameObject* knob = Child(*base, "Knob");
    knob->GetComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, {160.0f, 160.0f});
    auto* knobImage = knob->AddComponent<engine::Image>();
    knobImage->SetSprite("Sprites/UI/joystick_knob");
    knobImage->color = Palette::Hero;
    knobImage->raycastTarget = false;
    auto* joystick = knob->AddComponent<Joystick>();
    joystick->pad = padRect;
    touch->joystick = joystick;
    return root;
}

}  // namespace

std::array<GameObject*, 2> BuildMoveControls(GameObject& canvas, bool tutorial) {
    std::array<GameObject*, 2> controls{BuildJoystick(canvas), BuildButtons(canvas, tutorial)};
    for (GameObject* c : controls) c->SetActive(false);
    return controls;
}
