/*
 * Builds the home screen, its level list and the level's HUD as trees of game objects, laid out in
 * code. Labels, icons and panels that change during play are created blank or hidden, and their
 * pointers are stored in fields of HomeUIManager, LevelSelect, PanelSelectLevel or the HUD's
 * boosters. Button presses go the other way, through lambdas holding a raw pointer to the
 * component they call, so that component has to live as long as its buttons. BuildHomeScreen
 * registers the level-entry template before BuildLevelList, which instantiates it.
 */
#include "scenes/screens_setup.hpp"

#include <string>
#include <utility>

#include "common/palette.hpp"
#include "engine/anim/skeleton_animation.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/tween/opacity_group.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "services/rate.hpp"
#include "ui/screens/game_play_ui_manager.hpp"
#include "ui/screens/home_ui_manager.hpp"
#include "ui/widgets.hpp"

using engine::GameObject;
using engine::Vec2;
using widgets::Look;

namespace {

constexpr const char* kLevelEntry = "Home/LevelEntry";
constexpr const char* kGlobeSkeleton = "Skeletons/Globe";
constexpr const char* kGlobeIdle = "idle";
// Height and gap together set the step of the list: entries start 160 + 20 = 180 units apart.
constexpr float kEntryHeight = 160.0f;
constexpr float kEntrySpacing = 20.0f;

// `anchor` is a point of the parent as fractions, from {0, 0} at the lower left to {1, 1} at the
// upper right, and `at` is the offset from it. So {0.5, 1.0} with {0, -320} lies on the middle
// line, 320 units under the top edge.
engine::Text* LabelAt(GameObject& parent, const char* name, std::string_view text, float size,
                      Vec2 anchor, Vec2 at, Vec2 box, engine::Color color = Palette::Text,
                      bool display = true) {
    engine::Text* label = widgets::Label(parent, name, text, size, color, display);
    widgets::Place(label->gameObject(), anchor, at, box);
    return label;
}

// One entry of the level list: its number, its mark (won, current, locked), a line for more,
// and the blinking frame of the chosen one.
GameObject* BuildLevelEntry() {
    auto* root = GameObject::Create("LevelSelect");
    // The width is the list viewport's 920 less the layout's padding of 20 on either side.
    widgets::RectOf(*root)->sizeDelta = {880.0f, kEntryHeight};
    auto* back = root->AddComponent<engine::Image>();
    back->SetSprite("Sprites/UI/panel");
    // Slicing keeps the rounded corners at their own size while the middle stretches to the
    // entry's width.
    back->type = engine::Image::Type::Sliced;
    back->border = {widgets::kCorner, widgets::kCorner, widgets::kCorner, widgets::kCorner};
    back->color = Palette::Quiet;
    auto* entry = root->AddComponent<LevelSelect>();
    auto* button = root->AddComponent<engine::Button>();
    button->onClick.AddListener([entry] { entry->ChooseLevel(); });

    // Number and extra line start empty; their text is set later through these two fields.
    entry->tmeshLevel =
        LabelAt(*root, "Number", "", 72.0f, {0.0f, 0.5f}, {110.0f, 0.0f}, {180.0f, 120.0f});
    entry->extraText = LabelAt(*root, "Extra", "", 40.0f, {0.5f, 0.5f}, {20.0f, 0.0f},
                               {520.0f, 100.0f}, Palette::TextQuiet, false);

    // The three marks share one spot, 100 units in from the right edge, and all are left active
    // here. They cover each other unless the code holding the three fields turns the others off.
    auto mark = [root](const char* name, const char* sprite, engine::Color color) {
        engine::Image* pic = widgets::Picture(*root, name, sprite, color);
        widgets::Place(pic->gameObject(), {1.0f, 0.5f}, {-100.0f, 0.0f}, {96.0f, 96.0f});
        return &pic->gameObject();
    };
    entry->LevelPass = mark("LevelPass", "Sprites/UI/Icons/check", Palette::Gold);
    entry->LevelCurrent = mark("LevelCurrent", "Sprites/UI/Icons/resume", Palette::Hero);
    entry->LevelBlock = mark("LevelBlock", "Sprites/UI/Icons/lock", Palette::TextQuiet);

    // The negative margin makes the frame reach 6 units past the entry on each side, 892 by 172 in
    // all. It lies over the whole button, so it must not be a raycast target or it would take the
    // presses meant for the entry.
    engine::Image* frame = widgets::Panel(*root, "LevelSelection", Palette::Accent);
    frame->SetSprite("Sprites/UI/panel_rim");
    frame->raycastTarget = false;
    widgets::Fill(frame->gameObject(), -6.0f);
    frame->gameObject().AddComponent<engine::OpacityGroup>();
    frame->gameObject().SetActive(false);
    entry->LevelSelection = &frame->gameObject();
    return root;
}

// Builds the list as a panel covering the whole canvas and returns it hidden, for the caller to
// keep and show. Inside it a fixed viewport clips a content column that scrolls; title and buttons
// are children of the panel itself, so they stay put.
GameObject* BuildLevelList(GameObject& canvas, HomeUIManager& home) {
    engine::Image* panel = widgets::Flat(canvas, "SelectLevel", Palette::Night);
    GameObject& root = panel->gameObject();
    widgets::Fill(root);
    auto* list = root.AddComponent<PanelSelectLevel>();
    LabelAt(root, "Title", "LEVELS", 96.0f, {0.5f, 1.0f}, {0.0f, -250.0f}, {900.0f, 150.0f});

    // With alpha 0 the image can't be seen, but it still gives the scroll area a surface that
    // receives drags.
    engine::Image* view = widgets::Flat(root, "Viewport", {1, 1, 1, 0});
    GameObject& viewport = view->gameObject();
    auto* viewRect = widgets::RectOf(viewport);
    // The anchors pin the viewport to the canvas's bottom and top edges, so its height follows the
    // screen while the width stays 920.
    viewRect->anchorMin = {0.5f, 0.0f};
    viewRect->anchorMax = {0.5f, 1.0f};
    // From under the title down to the buttons.
    viewRect->sizeDelta = {920.0f, -(340.0f + 400.0f)};
    viewRect->pivot = {0.5f, 0.5f};
    // With a centred pivot the 740 units taken off the height would leave 370 free at each end.
    // Raising the view by 30 turns that into 340 at the top and 400 at the bottom, so change this
    // offset together with the two numbers in sizeDelta.
    viewRect->SetAnchoredPosition({0.0f, 30.0f});
    viewport.AddComponent<engine::RectMask>();
    auto* scroll = viewport.AddComponent<engine::ScrollRect>();

    GameObject* content = widgets::Node(viewport, "Content");
    auto* contentRect = widgets::RectOf(*content);
    // Anchored and pivoted at the viewport's top edge, the column grows downwards as entries are
    // added, and its first entry stays at the top.
    contentRect->anchorMin = {0.0f, 1.0f};
    contentRect->anchorMax = {1.0f, 1.0f};
    contentRect->pivot = {0.5f, 1.0f};
    contentRect->sizeDelta = {0.0f, 0.0f};
    contentRect->SetAnchoredPosition({0.0f, 0.0f});
    auto* layout = content->AddComponent<engine::VerticalLayoutGroup>();
    layout->spacing = kEntrySpacing;
    layout->padding = {20.0f, 20.0f, 10.0f, 10.0f};
    // The height set above is 0; the layout group works it out from the children.
    layout->fitContent = true;
    scroll->content = contentRect;
    scroll->viewport = viewRect;
    list->content = content;

    // The example hangs on the panel and not on `content`, so the layout neither places it nor
    // counts its height. It stays inactive and is only reached through `levelExample`.
    GameObject* example = engine::Templates::Instantiate(kLevelEntry);
    example->transform().SetParent(&root.transform(), false);
    example->SetActive(false);
    list->levelExample = example;

    // The lambdas run long after this function returns, so they copy a plain pointer. `home` sits
    // on the same canvas as these buttons.
    HomeUIManager* h = &home;
    widgets::ButtonParts play = widgets::MakeButton(root, "Play", "PLAY", "Sprites/UI/Icons/resume",
                                                    Look::Main, [h] { h->Play(); });
    widgets::Place(play.background->gameObject(), {0.5f, 0.0f}, {110.0f, 250.0f},
                   {640.0f, widgets::kMainButtonHeight});
    widgets::ButtonParts back = widgets::MakeButton(root, "Back", "", "Sprites/UI/Icons/home",
                                                    Look::Quiet, [h] { h->HideLevel(); });
    widgets::Place(back.background->gameObject(), {0.5f, 0.0f}, {-330.0f, 250.0f},
                   {widgets::kMainButtonHeight, widgets::kMainButtonHeight});
    root.SetActive(false);
    return &root;
}

// The globe: a see-through square that takes the drag (turned by `Earth`), and the skeleton's
// bones on it: the glow behind, the sea and land with two sets of town lights glowing in turn,
// and a cloud layer drifting faster than the land.
void BuildGlobe(GameObject& canvas) {
    engine::Image* area = widgets::Flat(canvas, "Earth", {1, 1, 1, 0});
    GameObject& earth = area->gameObject();
    widgets::Place(earth, {0.5f, 0.5f}, {0.0f, 160.0f}, {600.0f, 600.0f});
    earth.AddComponent<Earth>();
    // A negative margin enlarges a layer: -48 makes the halo 696 units square around the 600 unit
    // globe. No layer is a raycast target, so a drag reaches the square underneath that carries
    // `Earth`.
    auto layer = [&earth](const char* name, const char* sprite, float margin) {
        engine::Image* picture =
            widgets::Picture(earth, name, std::string("Sprites/UI/Globe/") + sprite, {1, 1, 1, 1});
        picture->raycastTarget = false;
        widgets::Fill(picture->gameObject(), margin);
        return &picture->gameObject();
    };
    layer("Halo", "halo", -48.0f);
    GameObject* globe = layer("Globe", "globe", 0.0f);
    // The lights are children of the globe and move with it, while the clouds are its sibling and
    // can drift on their own. Spelling out std::pair on the first element fixes the type that the
    // second, bare pair takes.
    for (const auto& [name, sprite] : {std::pair{"LightsA", "lights_a"}, {"LightsB", "lights_b"}}) {
        engine::Image* lights =
            widgets::Picture(*globe, name, std::string("Sprites/UI/Globe/") + sprite, {1, 1, 1, 1});
        lights->raycastTarget = false;
        widgets::Fill(lights->gameObject());
    }
    layer("Clouds", "clouds", 0.0f);
    auto* skeleton = earth.AddComponent<engine::SkeletonAnimation>();
    skeleton->skeletonData = engine::SkeletonData::Load(kGlobeSkeleton);
    // The globe runs on real time, so a slowed or stopped game clock doesn't freeze it.
    skeleton->unscaledTime = true;
    // If the skeleton data has no such animation the globe simply stays still.
    if (skeleton->HasAnimation(kGlobeIdle)) skeleton->SetAnimation(0, kGlobeIdle, true);
}

}  // namespace

// Object and component are checked separately: a "Manager" that already exists without a Rate gets
// one, and a second call changes nothing. Only an object created here is marked to survive scene
// loads.
void EnsureManagerObject() {
    GameObject* manager = GameObject::Find("Manager");
    if (!manager) {
        manager = GameObject::Create("Manager");
        manager->DontDestroyOnLoad();
    }
    if (!manager->GetComponent<Rate>()) manager->AddComponent<Rate>();
}

void BuildHomeScreen() {
    // The check lets the home screen be built again later in the run without registering the same
    // template twice.
    if (!engine::Templates::Exists(kLevelEntry))
        engine::Templates::Register(kLevelEntry, BuildLevelEntry);
    auto* canvasObject = GameObject::Create("HomeCanvas");
    canvasObject->AddComponent<engine::Canvas>();
    widgets::Fill(*canvasObject);
    widgets::Fill(widgets::Flat(*canvasObject, "Night", Palette::Night)->gameObject());

    // Created before the labels and buttons, because they fill its fields and capture its pointer.
    auto* home = canvasObject->AddComponent<HomeUIManager>();
    // Under the banner strip (150 high) that the ad service shows at the top.
    LabelAt(*canvasObject, "Title", "NIGHTSHIFT", 132.0f, {0.5f, 1.0f}, {0.0f, -320.0f},
            {1000.0f, 200.0f}, Palette::Hero);
    LabelAt(*canvasObject, "Tagline", "Take every coin. Then the key. Don't get caught.", 44.0f,
            {0.5f, 1.0f}, {0.0f, -440.0f}, {960.0f, 90.0f}, Palette::TextQuiet, false);

    BuildGlobe(*canvasObject);

    // The coin row clears the globe narrowly: the halo ends 160 - 348 = -188 from the canvas
    // centre, and the score's box starts at -250 + 55 = -195.
    engine::Image* coin = widgets::Picture(*canvasObject, "CoinIcon", "Sprites/coin", {1, 1, 1, 1});
    widgets::Place(coin->gameObject(), {0.5f, 0.5f}, {-250.0f, -250.0f}, {90.0f, 90.0f});
    home->tmeshScore = LabelAt(*canvasObject, "Score", "", 64.0f, {0.5f, 0.5f}, {40.0f, -250.0f},
                               {520.0f, 110.0f}, Palette::Gold);

    widgets::ButtonParts play =
        widgets::MakeButton(*canvasObject, "Play", "PLAY", "Sprites/UI/Icons/resume", Look::Main,
                            [home] { home->Play(); });
    widgets::Place(play.background->gameObject(), {0.5f, 0.0f}, {0.0f, 520.0f}, {760.0f, 220.0f});
    // The button reads LEVELS although both its object and the method it calls are named PlayNow.
    widgets::ButtonParts levels =
        widgets::MakeButton(*canvasObject, "PlayNow", "LEVELS", "Sprites/UI/Icons/list",
                            Look::Quiet, [home] { home->PlayNow(); });
    widgets::Place(levels.background->gameObject(), {0.5f, 0.0f}, {0.0f, 290.0f}, {560.0f, 150.0f});
    widgets::ButtonParts quit =
        widgets::MakeButton(*canvasObject, "Quit", "", "Sprites/UI/Icons/close", Look::Quiet,
                            [home] { home->AskToQuit(); });
    widgets::Place(quit.background->gameObject(), {0.0f, 0.0f}, {110.0f, 110.0f},
                   {widgets::kTouch, widgets::kTouch});
    // No key is chosen here, so the shortcut uses the component's default, as on the HUD's pause
    // button.
    quit.background->gameObject().AddComponent<engine::KeyShortcut>();
    widgets::ButtonParts tutorial =
        widgets::MakeButton(*canvasObject, "Tutorial", "", "Sprites/UI/Icons/help", Look::Quiet,
                            [home] { home->Tutorial(); });
    widgets::Place(tutorial.background->gameObject(), {1.0f, 0.0f}, {-110.0f, 110.0f},
                   {widgets::kTouch, widgets::kTouch});

    // Built last, so the panel comes after everything else on the canvas and covers it when shown.
    home->SelectLevel = BuildLevelList(*canvasObject, *home);
}

// Needs `hud.uIBoosters` to hold at least two entries, since the loop below writes to 0 and 1.
void BuildHud(GameObject& canvas, GamePlayUIManager& hud) {
    GamePlayUIManager* ui = &hud;
    // Low and see-through: the top row of the floor (coins too) shows through it.
    engine::Image* bar = widgets::Flat(
        canvas, "TopBar", {Palette::Panel.r, Palette::Panel.g, Palette::Panel.b, 0.6f});
    auto* barRect = widgets::RectOf(bar->gameObject());
    barRect->anchorMin = {0.0f, 1.0f};
    barRect->anchorMax = {1.0f, 1.0f};
    barRect->pivot = {0.5f, 1.0f};
    barRect->sizeDelta = {0.0f, 112.0f};
    barRect->SetAnchoredPosition({0.0f, 0.0f});
    // Touches on the bar itself pass through to the level behind it; only its buttons take them.
    bar->raycastTarget = false;
    GameObject& top = bar->gameObject();

    // The bar holds the whole HUD but the steering: the coins, the hammer, the clock, the burn,
    // the level and pause. Its buttons hang a little below it, over the first row of the floor,
    // which every level leaves empty; a button at the screen's sides or foot would hide floor,
    // coins and guards of the levels (the map fills the screen, its outer wall half a unit).
    engine::Image* coin = widgets::Picture(top, "CoinIcon", "Sprites/coin", {1, 1, 1, 1});
    widgets::Place(coin->gameObject(), {0.0f, 0.5f}, {50.0f, 0.0f}, {72.0f, 72.0f});
    hud.tmeshCoins = LabelAt(top, "Coins", "", 56.0f, {0.0f, 0.5f}, {165.0f, 0.0f},
                             {140.0f, 100.0f}, Palette::Gold);
    hud.tmeshTime =
        LabelAt(top, "Clock", "04:00", 88.0f, {0.5f, 0.5f}, {0.0f, 0.0f}, {260.0f, 112.0f});
    // "LEVEL" over the number.
    hud.tmeshLevel = LabelAt(top, "Level", "", 28.0f, {1.0f, 0.5f}, {-203.0f, 0.0f},
                             {112.0f, 100.0f}, Palette::TextQuiet);

    widgets::ButtonParts pause = widgets::MakeButton(top, "Setting", "", "Sprites/UI/Icons/pause",
                                                     Look::Quiet, [ui] { ui->Setting(); });
    widgets::Place(pause.background->gameObject(), {1.0f, 0.5f}, {-84.0f, -8.0f},
                   {widgets::kTouch, widgets::kTouch});
    pause.background->gameObject().AddComponent<engine::KeyShortcut>();

    struct Skill {
        const char* name;
        const char* icon;
        Vec2 anchor;
        float x;
        // A pointer to member lets one loop wire both buttons to different methods.
        void (GamePlayUIManager::*press)();
    };
    // Either side of the clock.
    const Skill skills[] = {
        {"Hammer",
         "Sprites/UI/Icons/hammer",
         {0.0f, 0.5f},
         318.0f,
         &GamePlayUIManager::HammerSkill},
        {"Burn", "Sprites/UI/Icons/burn", {0.5f, 0.5f}, 216.0f, &GamePlayUIManager::BurnSkill}};
    // The index also picks the booster: skills[0], the hammer, fills uIBoosters[0] and skills[1],
    // the burn, fills uIBoosters[1]. Reordering the array would swap their panels and their icon
    // colours.
    for (size_t i = 0; i < 2; ++i) {
        const Skill& s = skills[i];
        // Copied out because `skills` is gone once this function returns, while the button keeps
        // its lambda.
        auto press = s.press;
        widgets::ButtonParts b = widgets::MakeButton(top, s.name, "", s.icon, Look::Quiet,
                                                     [ui, press] { (ui->*press)(); });
        GameObject& button = b.background->gameObject();
        widgets::Place(button, s.anchor, {s.x, -8.0f}, {widgets::kTouch, widgets::kTouch});
        b.icon->color = i == 0 ? Palette::Hero : Palette::Warning;
        // The icon a little up and left, clear of the stock badge in the lower right corner.
        widgets::RectOf(b.icon->gameObject())->Stretch(18.0f, 30.0f, 30.0f, 18.0f);
        UIBooster& panel = hud.uIBoosters[i];
        // The cover only darkens the button. Presses still get through to it, so the method called
        // has to decide what a press means while it is dark.
        engine::Image* dark = widgets::Panel(button, "RawDark", {0.0f, 0.0f, 0.0f, 0.55f});
        dark->raycastTarget = false;
        widgets::Fill(dark->gameObject());
        dark->gameObject().SetActive(false);
        panel.rawDark = &dark->gameObject();
        panel.rawIconVideo =
            widgets::Picture(button, "Video", "Sprites/UI/Icons/video", Palette::Gold);
        widgets::Place(panel.rawIconVideo->gameObject(), {0.5f, 0.5f}, {-6.0f, 6.0f},
                       {72.0f, 72.0f});
        // Unlike the dark cover, which is switched with SetActive on its object, the video icon
        // and the countdown are switched with SetEnabled on the component; their objects stay
        // active.
        panel.rawIconVideo->SetEnabled(false);
        panel.tmeshTime =
            LabelAt(button, "Countdown", "", 26.0f, {0.5f, 0.5f}, {-2.0f, 16.0f}, {124.0f, 76.0f});
        panel.tmeshTime->SetEnabled(false);
        engine::Image* badge = widgets::Panel(button, "Stock", Palette::Accent);
        badge->raycastTarget = false;
        // Its centre is 26 units in from the corner and half its size is 24, which leaves a rim of
        // 2 units.
        widgets::Place(badge->gameObject(), {1.0f, 0.0f}, {-26.0f, 26.0f}, {48.0f, 48.0f});
        panel.tmeshTotalVideo = LabelAt(badge->gameObject(), "Count", "3", 32.0f, {0.5f, 0.5f},
                                        {0.0f, 0.0f}, {48.0f, 48.0f}, Palette::AccentText);
    }
}
