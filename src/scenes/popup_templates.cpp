/*
 * Builds the popups' object trees in code and makes them available to the popup manager by path.
 * Every popup builder calls PopupRoot for the root object, the popup component and the panel, puts
 * texts and buttons on that panel, stores the widgets the popup needs in its public fields, and
 * returns the root. Buttons call back into the popup through a raw pointer, which works because
 * they sit under the popup's own root. EnsurePopupManager creates the manager with its canvas and
 * full-screen layers, then calls RegisterPopupTemplates, which registers the builders under their
 * paths and ties each popup type to one of those paths.
 */
#include "scenes/popup_templates.hpp"

#include <string>

#include "common/palette.hpp"
#include "engine/anim/skeleton_animation.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/opacity_group.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/sprite_view.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "game/capture/capture_popup.hpp"
#include "game/capture/store_house_screen_capture.hpp"
#include "game/capture/win_popup_screen_capture.hpp"
#include "scenes/scenes.hpp"
#include "ui/popups/animation_popup.hpp"
#include "ui/popups/pause_popup.hpp"
#include "ui/popups/popup_manager_vel.hpp"
#include "ui/popups/result_popups.hpp"
#include "ui/popups/save_me_popup.hpp"
#include "ui/widgets.hpp"

using engine::GameObject;
using engine::Vec2;
using namespace VelPlugins;
using widgets::Look;

namespace {

// Above every screen's canvas; the desktop ad cards draw above this.
constexpr int kPopupCanvasOrder = 100;

// A popup's root: the whole screen (the backdrop under it takes the touches around the panel),
// faded out and a little small until its show motion runs.
template <class T>
T* PopupRoot(const char* name, GameObject*& panel, Vec2 panelSize) {
    auto* root = GameObject::Create(name);
    widgets::Fill(*root);
    root->AddComponent<engine::OpacityGroup>()->alpha = 0.0f;
    root->transform().SetLocalScale({0.8f, 0.8f, 1.0f});
    // Goes on before the popup component, so it is already on the object when T is added.
    root->AddComponent<AnimationPopup>();
    T* popup = root->AddComponent<T>();
    engine::Image* back = widgets::Panel(*root, "Panel", Palette::Panel);
    // The panel goes back through the reference, while the popup component is the return value.
    // Callers put their content on the panel, not on the root, so its positions count from the
    // panel's centre.
    panel = &back->gameObject();
    widgets::Place(*panel, {0.5f, 0.5f}, {0.0f, 0.0f}, panelSize);
    engine::Image* rim = widgets::Panel(*panel, "Rim", Palette::PanelEdge);
    rim->SetSprite("Sprites/UI/panel_rim");
    // The rim covers the whole panel, so it must not take touches meant for what lies there.
    rim->raycastTarget = false;
    widgets::Fill(rim->gameObject());
    return popup;
}

// Places a text at height y from the panel's centre. Without a width it takes the panel's own less
// 80, so a 920 wide panel gives 840. That reads sizeDelta, so the parent must already have been
// placed with an explicit size, as PopupRoot does; for other parents, or very small ones, pass the
// width.
engine::Text* TextAt(GameObject& panel, const char* name, std::string_view text, float size,
                     float y, engine::Color color = Palette::Text, bool display = true,
                     float width = 0.0f) {
    engine::Text* label = widgets::Label(panel, name, text, size, color, display);
    const float w = width > 0.0f ? width : widgets::RectOf(panel)->sizeDelta.x - 80.0f;
    // The box is 2.4 times the font size high: 84 gives 201.6. The text's y is the middle of that
    // box, not its top.
    widgets::Place(label->gameObject(), {0.5f, 0.5f}, {0.0f, y}, {w, size * 2.4f});
    return label;
}

// Makes a button centred at a point on the panel. The parts are returned so that a caller can
// reword the caption later or add a component to the background, as the complete, warning and
// pause popups do.
widgets::ButtonParts ButtonAt(GameObject& panel, const char* name, std::string_view caption,
                              std::string_view icon, Look look, Vec2 at, Vec2 size,
                              std::function<void()> onClick) {
    widgets::ButtonParts parts =
        widgets::MakeButton(panel, name, caption, icon, look, std::move(onClick));
    widgets::Place(parts.background->gameObject(), {0.5f, 0.5f}, at, size);
    return parts;
}

// The rank's badge and name, the earned coins and the total: the middle of every result popup.
void ResultMiddle(GameObject& panel, ResultPopupBase& popup, float top) {
    // Everything hangs from `top`, the badge's centre, so the block moves as one. With 240, as in
    // the win popup, the badge spans 350 to 130, the rank is at 80, the coins at -30 and the total
    // at -110.
    popup.imgRank = widgets::Picture(panel, "RankBadge", "", {1, 1, 1, 1});
    widgets::Place(popup.imgRank->gameObject(), {0.5f, 0.5f}, {0.0f, top}, {220.0f, 220.0f});
    // Starts inactive, so the badge stays unseen until it is switched on.
    popup.imgRank->gameObject().SetActive(false);
    popup.tmeshRank = TextAt(panel, "Rank", "", 60.0f, top - 160.0f, Palette::Gold);
    popup.tmeshScore = TextAt(panel, "Earned", "", 54.0f, top - 270.0f, Palette::Text);
    popup.tmeshMoneyInGame =
        TextAt(panel, "Total", "", 44.0f, top - 350.0f, Palette::TextQuiet, false);
}

GameObject* BuildWinPopup() {
    GameObject* panel = nullptr;
    // A 1260 high panel runs from 630 to -630 around its centre; the y values below are to be read
    // against that.
    auto* popup = PopupRoot<WinPopup>("WinPopup", panel, {920.0f, 1260.0f});
    TextAt(*panel, "Title", "LEVEL CLEARED", 84.0f, 520.0f, Palette::Gold);
    popup->tmeshLevel = TextAt(*panel, "Level", "", 36.0f, 420.0f, Palette::TextQuiet);
    ResultMiddle(*panel, *popup, 240.0f);
    ButtonAt(*panel, "NextLevel", "NEXT", "Sprites/UI/Icons/next", Look::Main, {0.0f, -320.0f},
             {760.0f, widgets::kMainButtonHeight}, [popup] { popup->NextLevel(); });
    // Two 370 wide buttons at -195 and 195 span -380 to 380 with a gap of 20, which lines their
    // outer edges up with the 760 wide main button. The lose and pause popups use the same pair.
    ButtonAt(*panel, "Home", "HOME", "Sprites/UI/Icons/home", Look::Quiet, {-195.0f, -520.0f},
             {370.0f, 150.0f}, [popup] { popup->Home(); });
    ButtonAt(*panel, "Share", "SHARE", "Sprites/UI/Icons/share", Look::Quiet, {195.0f, -520.0f},
             {370.0f, 150.0f}, [popup] { popup->Share(); });
    return &popup->gameObject();
}

// The capture popup: the still view of the level just won at the top, the copy of the win
// panel under it, and under that the hint and the buttons, which the picture leaves out. It
// covers the screen, the win popup under it included, so the picture shows only the win.
GameObject* BuildCapturePopup() {
    GameObject* panel = nullptr;
    auto* popup = PopupRoot<CapturePopup>("CapturePopup", panel, {1040.0f, 1880.0f});
    engine::Image* night = widgets::Flat(popup->gameObject(), "Night", Palette::Night);
    widgets::Fill(night->gameObject());
    // PopupRoot has already added the panel, so this later child has to be moved to the front of
    // the list to lie behind it.
    night->gameObject().transform().SetSiblingIndex(0);

    // The map is 9 x 16 units: 65 canvas units a unit.
    constexpr float kUnit = 65.0f;
    GameObject* view = widgets::Node(*panel, "StoreHouseScreenCapture");
    // The view is 585 by 1040 and spans 900 to -140 on a panel whose edges are at 940 and -940.
    // The heights of the parts below are fitted to this, so a change to kUnit means moving them
    // too.
    widgets::Place(*view, {0.5f, 0.5f}, {0.0f, 380.0f}, {9.0f * kUnit, 16.0f * kUnit});
    auto* sprites = view->AddComponent<engine::SpriteView>();
    // Must be the scale the view was sized with: then a map of 9 x 16 units fills the rectangle
    // exactly.
    sprites->canvasUnitsPerUnit = kUnit;
    sprites->raycastTarget = false;
    auto* shsc = view->AddComponent<StoreHouseScreenCapture>();
    auto* picture = GameObject::Create("Map");
    picture->transform().SetParent(&view->transform(), false);
    // The map is a sprite, not a UI image: it takes the UI sorting layer and the drawnInUi flag to
    // be drawn inside the view.
    shsc->sprStoreHouse = picture->AddComponent<engine::SpriteRenderer>();
    shsc->sprStoreHouse->sortingLayer = SortingLayer::UI;
    shsc->sprStoreHouse->drawnInUi = true;
    auto* coins = GameObject::Create("Coins");
    coins->transform().SetParent(&view->transform(), false);
    // Instantiate may give nothing, and coinType1 then stays null. A coin that does exist is made
    // inactive before it is put under Coins, so it does not show by itself in the picture.
    shsc->coinType1 = engine::Templates::Instantiate("Prefabs/CoinCapture");
    if (shsc->coinType1) {
        shsc->coinType1->SetActive(false);
        shsc->coinType1->transform().SetParent(&coins->transform(), false);
    }
    engine::Image* frame = widgets::Panel(*panel, "ViewRim", Palette::PanelEdge);
    frame->SetSprite("Sprites/UI/panel_rim");
    frame->raycastTarget = false;
    // 24 larger than the view each way, so the rim stands out 12 on every side and its lower edge
    // is at -152.
    widgets::Place(frame->gameObject(), {0.5f, 0.5f}, {0.0f, 380.0f},
                   {9.0f * kUnit + 24.0f, 16.0f * kUnit + 24.0f});
    popup->SHSC = shsc;

    // The copy of the win panel.
    engine::Image* card = widgets::Panel(*panel, "WinPopupScreenCapture", Palette::Quiet);
    // Spans -155 to -615, which leaves 3 units below the view's rim.
    widgets::Place(card->gameObject(), {0.5f, 0.5f}, {0.0f, -385.0f}, {960.0f, 460.0f});
    GameObject& copy = card->gameObject();
    auto* wpsc = copy.AddComponent<WinPopupScreenCapture>();
    // The copy keeps a pointer to the popup, and the popup gets one to the copy through WPSC
    // below, so each can reach the other. Both live under the same root.
    wpsc->popup = popup;
    TextAt(copy, "Title", "LEVEL CLEARED", 64.0f, 165.0f, Palette::Gold);
    wpsc->tmeshLevel = TextAt(copy, "Level", "", 36.0f, 95.0f, Palette::TextQuiet);
    wpsc->imgRank = widgets::Picture(copy, "RankBadge", "", {1, 1, 1, 1});
    widgets::Place(wpsc->imgRank->gameObject(), {0.5f, 0.5f}, {-320.0f, -85.0f}, {190.0f, 190.0f});
    wpsc->imgRank->gameObject().SetActive(false);
    // The three lines beside the badge are 600 wide instead of the default 880, which would run
    // across the badge.
    wpsc->tmeshRank = TextAt(copy, "Rank", "", 56.0f, -15.0f, Palette::Gold, true, 600.0f);
    wpsc->tmeshScore = TextAt(copy, "Earned", "", 44.0f, -100.0f, Palette::Text, true, 600.0f);
    wpsc->tmeshMoneyInGame =
        TextAt(copy, "Total", "", 36.0f, -170.0f, Palette::TextQuiet, false, 600.0f);
    // TextAt centres its text at x = 0. Moving these lines to 110 and keeping their y makes them
    // span -190 to 410, clear of the badge, which spans -415 to -225.
    for (engine::Text* line : {wpsc->tmeshRank, wpsc->tmeshScore, wpsc->tmeshMoneyInGame}) {
        widgets::RectOf(line->gameObject())
            ->SetAnchoredPosition(
                {110.0f, widgets::RectOf(line->gameObject())->anchoredPosition().y});
    }
    popup->WPSC = wpsc;

    // Left out of the picture: where it is saved, in one line, and the buttons.
    GameObject* controls = widgets::Node(*panel, "TxtContinue");
    widgets::Fill(*controls);
    // This parent is filled rather than given a size, so the width is passed explicitly. WhereLine
    // is read once, when the popup is built. The text does not wrap: a long one shrinks from 34
    // down to 20 to fit the 980.
    engine::Text* where = TextAt(*controls, "Where", CapturePopup::WhereLine(), 34.0f, -665.0f,
                                 Palette::TextQuiet, false, 980.0f);
    where->wrap = false;
    where->autoSize = true;
    where->fontSizeMin = 20.0f;
    where->fontSizeMax = 34.0f;
    ButtonAt(*controls, "Back", "BACK", "Sprites/UI/Icons/close", Look::Quiet, {-290.0f, -805.0f},
             {380.0f, 170.0f}, [popup] { popup->CallBackShare(); });
    // Spans -70 to 470 beside Back's -480 to -100, a gap of 30.
    ButtonAt(*controls, "ShareNow", "SHARE", "Sprites/UI/Icons/share", Look::Main,
             {200.0f, -805.0f}, {540.0f, widgets::kMainButtonHeight},
             [popup] { popup->ShareNow(); });
    popup->txtContinue = controls;
    return &popup->gameObject();
}

GameObject* BuildLosePopup() {
    GameObject* panel = nullptr;
    auto* popup = PopupRoot<LosePopup>("LosePopup", panel, {920.0f, 1360.0f});
    TextAt(*panel, "Title", "CAUGHT", 92.0f, 570.0f, Palette::Danger);
    popup->tmeshLevel = TextAt(*panel, "Level", "", 36.0f, 470.0f, Palette::TextQuiet);
    ResultMiddle(*panel, *popup, 290.0f);
    // The hint, between the texts and the buttons, after three losses in a row.
    popup->extraOffer = widgets::Node(*panel, "ExtraOffer");
    // The offer spans -108 to -232. The button inside fills this node, so its size and place are
    // changed here.
    widgets::Place(*popup->extraOffer, {0.5f, 0.5f}, {0.0f, -170.0f}, {760.0f, 124.0f});
    widgets::ButtonParts hint =
        widgets::MakeButton(*popup->extraOffer, "Hint", "FREE HINT", "Sprites/UI/Icons/route",
                            Look::Quiet, [popup] { popup->TakeHint(); });
    widgets::Fill(hint.background->gameObject());
    // Hidden by default; the button can be seen and pressed only once extraOffer is activated.
    popup->extraOffer->SetActive(false);
    engine::Text* hintCaption = hint.caption;
    engine::Image* hintIcon = hint.icon;
    // Matches the button to the kind of offer: ForVideo gets the video wording and icon, any other
    // value the free ones it was built with. It does not show or hide the offer, which is the job
    // of extraOffer's active state. Only the two part pointers are captured, and each is tested
    // before use.
    popup->onHintOffer = [hintCaption, hintIcon](HintOffer offer) {
        const bool video = offer == HintOffer::ForVideo;
        if (hintCaption) hintCaption->SetText(video ? "GET A HINT" : "FREE HINT");
        if (hintIcon)
            hintIcon->SetSprite(video ? "Sprites/UI/Icons/video" : "Sprites/UI/Icons/route");
    };
    ButtonAt(*panel, "Restart", "RETRY", "Sprites/UI/Icons/retry", Look::Main, {0.0f, -350.0f},
             {760.0f, widgets::kMainButtonHeight}, [popup] { popup->Restart(); });
    ButtonAt(*panel, "Home", "HOME", "Sprites/UI/Icons/home", Look::Quiet, {-195.0f, -560.0f},
             {370.0f, 150.0f}, [popup] { popup->Home(); });
    ButtonAt(*panel, "Rate", "RATE", "Sprites/UI/Icons/rate", Look::Quiet, {195.0f, -560.0f},
             {370.0f, 150.0f}, [popup] { popup->Rate(); });
    return &popup->gameObject();
}

GameObject* BuildCompletePopup() {
    GameObject* panel = nullptr;
    auto* popup = PopupRoot<CompletePopup>("CompletePopup", panel, {920.0f, 1200.0f});
    engine::Text* title = TextAt(*panel, "Title", "TRAINING DONE", 80.0f, 480.0f, Palette::Gold);
    // This popup has no level line, so code that writes the level has to check the pointer first.
    popup->tmeshLevel = nullptr;
    // Serves as the message line under the title, whatever its name: onMode below writes the
    // all-cleared sentence into it or empties it.
    popup->tmeshTime = TextAt(*panel, "Time", "", 40.0f, 390.0f, Palette::TextQuiet, false);
    ResultMiddle(*panel, *popup, 200.0f);
    widgets::ButtonParts next =
        ButtonAt(*panel, "NextLevel", "PLAY", "Sprites/UI/Icons/next", Look::Main, {0.0f, -400.0f},
                 {760.0f, widgets::kMainButtonHeight}, [popup] { popup->NextLevel(); });
    engine::Text* caption = next.caption;
    engine::Text* line = popup->tmeshTime;
    // The two flags work separately: allWon picks the title and the line, home only the button's
    // caption. So (true, true) reads ALL CLEARED over HOME, and (false, false) restores the texts
    // the popup was built with. The click calls NextLevel in either case.
    popup->onMode = [title, caption, line](bool allWon, bool home) {
        title->SetText(allWon ? "ALL CLEARED" : "TRAINING DONE");
        line->SetText(allWon ? "Every warehouse is yours." : "");
        caption->SetText(home ? "HOME" : "PLAY");
    };
    return &popup->gameObject();
}

// The hero's worried face inside the countdown ring; the seconds left in a gold badge on the
// ring. The face is a skeleton whose animation "1" the popup plays when it opens.
GameObject* BuildSaveMePopup() {
    GameObject* panel = nullptr;
    auto* popup = PopupRoot<SaveMePopup>("SaveMePopup", panel, {860.0f, 1100.0f});
    TextAt(*panel, "Title", "SAVE ME?", 88.0f, 430.0f, Palette::Hero);
    // Shared by both rings and the face so that they stay concentric; the badge is offset from it
    // as well. Move the whole group by changing this one value.
    constexpr Vec2 kRingAt{0.0f, 150.0f};
    // The same sprite at the same size as the coloured ring, but in the quiet colour: it shows
    // through wherever the ring in front is not filled.
    engine::Image* ringBack =
        widgets::Picture(*panel, "RingBack", "Sprites/UI/ring", Palette::Quiet);
    widgets::Place(ringBack->gameObject(), {0.5f, 0.5f}, kRingAt, {340.0f, 340.0f});
    popup->ring = widgets::Picture(*panel, "Ring", "Sprites/UI/ring", Palette::Hero);
    // A radially filled image draws only an arc of its sprite, which lets the popup run the ring
    // down through its fill amount.
    popup->ring->type = engine::Image::Type::Filled;
    popup->ring->fillMethod = engine::Image::FillMethod::Radial360;
    widgets::Place(popup->ring->gameObject(), {0.5f, 0.5f}, kRingAt, {340.0f, 340.0f});

    GameObject* face = widgets::Node(*panel, "Emoji");
    widgets::Place(*face, {0.5f, 0.5f}, kRingAt, {250.0f, 250.0f});
    // Adds one picture of the face and returns its object, so that a part can be the parent of
    // others.
    auto part = [](GameObject& parent, const char* name, const char* sprite, Vec2 at, Vec2 size) {
        engine::Image* picture =
            widgets::Picture(parent, name, std::string("Sprites/UI/Face/") + sprite, {1, 1, 1, 1});
        picture->raycastTarget = false;
        widgets::Place(picture->gameObject(), {0.5f, 0.5f}, at, size);
        return &picture->gameObject();
    };
    // The other features are children of the head, not of the face node, so their offsets count
    // from the head's centre and they move along with it.
    GameObject* head = part(*face, "Head", "head", {0.0f, 0.0f}, {250.0f, 250.0f});
    part(*head, "Brows", "brows", {0.0f, 42.0f}, {146.0f, 42.0f});
    part(*head, "EyeL", "eye", {-30.0f, -6.0f}, {40.0f, 32.0f});
    part(*head, "EyeR", "eye", {30.0f, -6.0f}, {40.0f, 32.0f});
    part(*head, "Mouth", "mouth", {0.0f, -52.0f}, {58.0f, 26.0f});
    part(*head, "Drop", "drop", {84.0f, 22.0f}, {30.0f, 42.0f});
    // The skeleton sits on the face node, above the head, and is added once all the parts exist.
    popup->skeEmoji = face->AddComponent<engine::SkeletonAnimation>();
    popup->skeEmoji->skeletonData = engine::SkeletonData::Load("Skeletons/Face");
    // A popup's motion runs on real time, like the popup.
    popup->skeEmoji->unscaledTime = true;

    engine::Image* badge = widgets::Picture(*panel, "TimeBadge", "Sprites/UI/dot", Palette::Gold);
    badge->raycastTarget = false;
    // 128 right and 128 down puts the badge's centre about 181 from the ring's centre. The ring's
    // outer radius is 170, so the badge straddles its lower right edge.
    widgets::Place(badge->gameObject(), {0.5f, 0.5f}, {kRingAt.x + 128.0f, kRingAt.y - 128.0f},
                   {136.0f, 136.0f});
    // The width is passed because the default would leave only 136 - 80 = 56 for the digits.
    popup->tmeshTime =
        TextAt(badge->gameObject(), "Time", "5", 84.0f, 0.0f, Palette::AccentText, true, 136.0f);
    TextAt(*panel, "Offer", "Watch a video and start again from the door.", 44.0f, -110.0f,
           Palette::TextQuiet, false, 700.0f);
    ButtonAt(*panel, "SaveMe", "REVIVE", "Sprites/UI/Icons/video", Look::Main, {0.0f, -340.0f},
             {700.0f, widgets::kMainButtonHeight}, [popup] { popup->SaveMe(); });
    return &popup->gameObject();
}

GameObject* BuildWarningPopup() {
    GameObject* panel = nullptr;
    auto* popup = PopupRoot<PopupWarning>("PopupWarning", panel, {860.0f, 560.0f});
    popup->tmeshWarning = TextAt(*panel, "Warning", "", 52.0f, 90.0f, Palette::Text, false, 740.0f);
    // Only the caption is kept from the button's parts, for onWayHome to reword.
    engine::Text* caption =
        ButtonAt(*panel, "Ok", "OK", "", Look::Main, {0.0f, -150.0f}, {420.0f, 160.0f}, [popup] {
            popup->Hiden();
        }).caption;
    // Changes the wording alone: the click calls Hiden whether the button reads HOME or OK.
    popup->onWayHome = [caption](bool home) { caption->SetText(home ? "HOME" : "OK"); };
    return &popup->gameObject();
}

// A switch with its icon and name; its state reads ON or OFF, not by colour alone.
engine::Toggle* SwitchRow(GameObject& panel, const char* name, std::string_view caption,
                          std::string_view icon, float y) {
    // One row from left to right, all centred on y: the icon spans -374 to -286, the name -250 to
    // 110, the switch 170 to 390.
    engine::Image* iconImage = widgets::Picture(panel, "Icon", icon, Palette::Text);
    widgets::Place(iconImage->gameObject(), {0.5f, 0.5f}, {-330.0f, y}, {88.0f, 88.0f});
    engine::Text* label = TextAt(panel, "Name", caption, 52.0f, y, Palette::Text, false, 360.0f);
    label->alignment = engine::TextAnchor::MiddleLeft;
    // Placed again because TextAt centres the text at x = 0. With left alignment, the names of all
    // rows start at the same -250.
    widgets::Place(label->gameObject(), {0.5f, 0.5f}, {-70.0f, y}, {360.0f, 100.0f});
    engine::Image* back = widgets::Panel(panel, name, Palette::Quiet);
    widgets::Place(back->gameObject(), {0.5f, 0.5f}, {280.0f, y}, {220.0f, 128.0f});
    // The toggle sits on the outer panel, so the full 220 by 128 can be pressed. The lit panel
    // over it takes no touches, or it would cover most of that area.
    auto* toggle = back->gameObject().AddComponent<engine::Toggle>();
    engine::Image* on = widgets::Panel(back->gameObject(), "On", Palette::Accent);
    on->raycastTarget = false;
    widgets::Fill(on->gameObject(), 8.0f);
    engine::Text* onText =
        widgets::Label(on->gameObject(), "Text", "ON", 48.0f, Palette::AccentText);
    widgets::Fill(onText->gameObject());
    engine::Text* offText =
        widgets::Label(back->gameObject(), "Off", "OFF", 48.0f, Palette::TextQuiet);
    widgets::Fill(offText->gameObject());
    // One graphic for each state: the lit panel, which carries the ON text as its child, and the
    // OFF text, which belongs to the switch itself.
    toggle->graphic = on;
    toggle->offGraphic = offText;
    return toggle;
}

// A control-mode choice: a tile with the mode's icon and name, lit when chosen.
engine::Toggle* ModeTile(GameObject& panel, const char* name, std::string_view caption,
                         std::string_view icon, float x, float y) {
    engine::Image* back = widgets::Panel(panel, name, Palette::Quiet);
    widgets::Place(back->gameObject(), {0.5f, 0.5f}, {x, y}, {360.0f, 200.0f});
    auto* toggle = back->gameObject().AddComponent<engine::Toggle>();
    engine::Image* on = widgets::Panel(back->gameObject(), "On", Palette::Accent);
    on->raycastTarget = false;
    widgets::Fill(on->gameObject(), 8.0f);
    // Added to the tile after the lit panel, and not inside it, so the icon and the caption stay
    // visible in both states.
    engine::Image* pic = widgets::Picture(back->gameObject(), "Icon", icon, Palette::Text);
    widgets::Place(pic->gameObject(), {0.5f, 0.5f}, {0.0f, 30.0f}, {90.0f, 90.0f});
    engine::Text* text = widgets::Label(back->gameObject(), "Caption", caption, 40.0f);
    widgets::Place(text->gameObject(), {0.5f, 0.5f}, {0.0f, -55.0f}, {340.0f, 60.0f});
    // Unlike SwitchRow, no graphic is set for the off state: an unchosen tile is just the quiet
    // panel.
    toggle->graphic = on;
    return toggle;
}

GameObject* BuildPausePopup() {
    GameObject* panel = nullptr;
    auto* popup = PopupRoot<PausePopup>("PausePopup", panel, {920.0f, 1420.0f});
    TextAt(*panel, "Title", "PAUSED", 92.0f, 600.0f, Palette::Text);
    popup->toggleSound =
        SwitchRow(*panel, "ToggleSound", "Sound", "Sprites/UI/Icons/sound", 430.0f);
    popup->toggleMusic =
        SwitchRow(*panel, "ToggleMusic", "Music", "Sprites/UI/Icons/music", 270.0f);
    TextAt(*panel, "Controls", "Steer with", 44.0f, 140.0f, Palette::TextQuiet, false);
    // The index carries meaning: 0 is the joystick and 1 the buttons, the same order as
    // BuildMoveControls returns. Swapping the tiles here would make the choice and the control
    // disagree.
    popup->toggleControll[0] =
        ModeTile(*panel, "ToggleJoystick", "Joystick", "Sprites/UI/Icons/joystick", -200.0f, 0.0f);
    popup->toggleControll[1] =
        ModeTile(*panel, "ToggleButtons", "Buttons", "Sprites/UI/Icons/buttons", 200.0f, 0.0f);
    // The group makes the two modes exclusive. The tiles join it before their listeners are added
    // below, so joining cannot trigger ChangeControll.
    auto* group = panel->AddComponent<engine::ToggleGroup>();
    for (engine::Toggle* t : popup->toggleControll) t->SetGroup(group);
    // The new value is dropped here and in the listeners below: the popup's methods are told that
    // a switch changed, not to what.
    popup->toggleSound->onValueChanged.AddListener([popup](bool) { popup->TurnSound(); });
    popup->toggleMusic->onValueChanged.AddListener([popup](bool) { popup->TurnMusic(); });
    for (engine::Toggle* t : popup->toggleControll) {
        // Choosing one tile turns the other off, so ChangeControll may run for both. It receives
        // the tile that changed and has to look at that tile's state itself.
        t->onValueChanged.AddListener([popup, t](bool) { popup->ChangeControll(t); });
    }
    // The shortcut goes on the button's own object, reached through the parts ButtonAt returns.
    ButtonAt(*panel, "Resume", "RESUME", "Sprites/UI/Icons/resume", Look::Main, {0.0f, -300.0f},
             {760.0f, widgets::kMainButtonHeight}, [popup] { popup->Resume(); })
        .background->gameObject()
        .AddComponent<engine::KeyShortcut>();  // Escape (a pad's B or Start) resumes
    ButtonAt(*panel, "Home", "HOME", "Sprites/UI/Icons/home", Look::Quiet, {-195.0f, -530.0f},
             {370.0f, 150.0f}, [popup] { popup->Home(); });
    ButtonAt(*panel, "Rate", "RATE", "Sprites/UI/Icons/rate", Look::Quiet, {195.0f, -530.0f},
             {370.0f, 150.0f}, [popup] { popup->Rate(); });
    return &popup->gameObject();
}

GameObject* BuildQuitPopup() {
    GameObject* panel = nullptr;
    auto* popup = PopupRoot<QuitPopup>("QuitPopup", panel, {860.0f, 640.0f});
    TextAt(*panel, "Title", "Leave Nightshift?", 68.0f, 190.0f, Palette::Text);
    TextAt(*panel, "Saved", "Your progress is saved.", 44.0f, 70.0f, Palette::TextQuiet, false);
    // The pair is 340 wide at -190 and 190, which leaves a gap of 40 between staying and quitting.
    ButtonAt(*panel, "Stay", "STAY", "", Look::Main, {-190.0f, -170.0f}, {340.0f, 170.0f},
             [popup] { popup->Stay(); });
    ButtonAt(*panel, "Quit", "QUIT", "", Look::Danger, {190.0f, -170.0f}, {340.0f, 170.0f},
             [popup] { popup->Quit(); });
    return &popup->gameObject();
}

}  // namespace

void RegisterPopupTemplates(PopupManagerVel& manager) {
    // A new popup needs two entries with the same path: a row here for its builder and a
    // RegisterTemplate line below for its type. The builders are only passed on here, not called.
    const std::pair<const char*, GameObject* (*)()> builds[] = {
        {"Popups/WinPopup", BuildWinPopup},           {"Popups/LosePopup", BuildLosePopup},
        {"Popups/CompletePopup", BuildCompletePopup}, {"Popups/SaveMePopup", BuildSaveMePopup},
        {"Popups/PopupWarning", BuildWarningPopup},   {"Popups/PausePopup", BuildPausePopup},
        {"Popups/QuitPopup", BuildQuitPopup},         {"Popups/CapturePopup", BuildCapturePopup},
    };
    for (const auto& [path, build] : builds) {
        // Object templates are shared by path, so one that exists is kept and a second call does
        // not register it again. The type registrations below are made on every call, since they
        // belong to the manager passed in.
        if (!engine::Templates::Exists(path)) engine::Templates::Register(path, build);
    }
    PopupManagerVel::RegisterTemplate<WinPopup>(manager, "Popups/WinPopup");
    PopupManagerVel::RegisterTemplate<LosePopup>(manager, "Popups/LosePopup");
    PopupManagerVel::RegisterTemplate<CompletePopup>(manager, "Popups/CompletePopup");
    PopupManagerVel::RegisterTemplate<SaveMePopup>(manager, "Popups/SaveMePopup");
    PopupManagerVel::RegisterTemplate<PopupWarning>(manager, "Popups/PopupWarning");
    PopupManagerVel::RegisterTemplate<PausePopup>(manager, "Popups/PausePopup");
    PopupManagerVel::RegisterTemplate<QuitPopup>(manager, "Popups/QuitPopup");
    PopupManagerVel::RegisterTemplate<CapturePopup>(manager, "Popups/CapturePopup");
}

void EnsurePopupManager() {
    // Makes repeated calls harmless: an existing manager is left as it is, popups included.
    if (PopupManagerVel::Instance()) return;
    PopupManagerVel* manager = nullptr;
    {
        // Everything from Build to the template registration happens within this scope, which
        // closes only when the canvas, layers and templates are in place. Further setup of the
        // manager belongs inside the braces.
        engine::BuildScope scope;
        manager = PopupManagerVel::Build();
        GameObject& root = manager->gameObject();
        auto* canvas = root.AddComponent<engine::Canvas>();
        canvas->sortingOrder = kPopupCanvasOrder;
        manager->canvas = canvas;
        // The manager is told the order as well as the canvas; both take it from the same constant
        // so that they agree.
        manager->SetSortingOrder(kPopupCanvasOrder);
        widgets::Fill(root);
        widgets::Fill(manager->parent->gameObject());
        widgets::Fill(*manager->blocker);
        // Alpha 0 leaves nothing to see, but the image gives the full-screen blocker something
        // that can take touches.
        manager->blocker->AddComponent<engine::Image>()->color = {0, 0, 0, 0};
        widgets::Fill(*manager->transparent);
        // This layer is the visible backdrop, in spite of its name: it gets the backdrop colour,
        // while the blocker is the one that cannot be seen.
        manager->transparent->AddComponent<engine::Image>()->color = Palette::Backdrop;
        RegisterPopupTemplates(*manager);
    }
}
