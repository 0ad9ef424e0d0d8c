/*
 * Builds one canvas object that survives scene loads and, each frame, makes it match the state of
 * the desktop ad and review services. Data flows one way: Update polls both services, switches the
 * banner, card and rating dialog on or off, and rewrites texts. Button presses go the other way,
 * as calls into the service; nothing is hidden by the press itself, but by the next Update that
 * finds the service's state changed. Ensure has to run first, since it creates the objects and
 * fills the pointers that Update works with.
 */
#include "ui/ads/desktop_ad_view.hpp"

#include <cmath>
#include <cstdio>

#include "common/palette.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "services/desktop/desktop_ad_service.hpp"
#include "services/desktop/desktop_review_service.hpp"
#include "ui/widgets.hpp"

namespace {

// The one live view. It tests empty before the first Ensure, which is what lets Ensure build it.
engine::Handle<DesktopAdView> g_view;

// Picked by content number modulo the table's length, so adding or removing a line changes which
// tip a given number shows.
constexpr const char* kTips[] = {
    "Every coin first. The key shows itself a moment after the last one.",
    "Guards walk the same round every time. Watch one lap, then cross.",
    "A fan's faint disc is its reach. Time your run through the gap.",
    "Out of ideas? The hammer smashes a fan, the burn stops a guard.",
    "Ninja guards vanish and come back. Count their steps before you go.",
};
constexpr const char* kBanners[] = {
    "NIGHTSHIFT  ·  New warehouses every night",
    "NIGHTSHIFT  ·  Guards never change their round",
    "NIGHTSHIFT  ·  Can you earn the Master Thief badge?",
};

}  // namespace

// The rewarded title wins over the content number. Otherwise even numbers give the tip title and
// odd ones the other; a negative odd number leaves remainder -1, which also counts as odd. The
// body is picked separately: content 7 has the second title with the tip at index 2.
const char* DesktopAdView::CardTitle(int content, bool rewarded) {
    if (rewarded) return "A WORD FROM NIGHTSHIFT";
    return content % 2 == 0 ? "NIGHTSHIFT TIP" : "MORE WAREHOUSES TONIGHT";
}

const char* DesktopAdView::CardBody(int content) {
    const int n = static_cast<int>(std::size(kTips));
    // In C++ the remainder of a negative number is negative, so n is added and the remainder taken
    // again to stay inside the table. With five tips, 7 gives 2, while -1 gives -1, then 4, the
    // last tip.
    return kTips[((content % n) + n) % n];
}

const char* DesktopAdView::BannerText(int content) {
    const int n = static_cast<int>(std::size(kBanners));
    return kBanners[((content % n) + n) % n];
}

void DesktopAdView::Ensure() {
    if (g_view) return;
    engine::GameObject* root = nullptr;
    DesktopAdView* view = nullptr;
    {
        // Holds back the components' wake-up until the block closes, so the view wakes with its
        // child pointers already set.
        engine::BuildScope scope;
        root = engine::GameObject::Create("DesktopAds");
        root->DontDestroyOnLoad();
        root->AddComponent<engine::Canvas>()->sortingOrder = kCanvasOrder;
        widgets::Fill(*root);
        view = root->AddComponent<DesktopAdView>();

        engine::Image* strip = widgets::Flat(*root, "Banner", {0.0f, 0.0f, 0.0f, 1.0f});
        auto* rt = widgets::RectOf(strip->gameObject());
        // Both anchors sit on the top edge and span its width, so a width delta of 0 means full
        // width; with the pivot on the top edge too, the strip hangs 150 units down.
        rt->anchorMin = {0.0f, 1.0f};
        rt->anchorMax = {1.0f, 1.0f};
        rt->pivot = {0.5f, 1.0f};
        rt->sizeDelta = {0.0f, 150.0f};
        rt->SetAnchoredPosition({0.0f, 0.0f});
        view->banner = &strip->gameObject();
        view->bannerText = widgets::Label(*view->banner, "Text", "", 36.0f, Palette::Gold);
        view->bannerText->wrap = false;
        widgets::Fill(view->bannerText->gameObject(), 10.0f);
        // The banner, like the card and the dialog below, starts hidden; Update turns each on when
        // its service asks for it.
        view->banner->SetActive(false);

        engine::Image* back = widgets::Flat(*root, "Card", Palette::Night);
        widgets::Fill(back->gameObject());
        view->card = &back->gameObject();
        engine::Image* panel = widgets::Panel(*view->card, "Panel", Palette::Panel);
        widgets::Place(panel->gameObject(), {0.5f, 0.5f}, {0.0f, 0.0f}, {940.0f, 1300.0f});
        engine::GameObject& p = panel->gameObject();
        engine::Image* hero = widgets::Picture(p, "Hero", "Sprites/hero", {1, 1, 1, 1});
        widgets::Place(hero->gameObject(), {0.5f, 0.5f}, {0.0f, 300.0f}, {260.0f, 260.0f});
        view->cardTitle = widgets::Label(p, "Title", "", 64.0f, Palette::Hero);
        widgets::Place(view->cardTitle->gameObject(), {0.5f, 0.5f}, {0.0f, 540.0f},
                       {860.0f, 120.0f});
        view->cardBody = widgets::Label(p, "Body", "", 56.0f, Palette::Text, false);
        widgets::Place(view->cardBody->gameObject(), {0.5f, 0.5f}, {0.0f, -30.0f},
                       {820.0f, 360.0f});
        view->cardCount = widgets::Label(p, "Count", "", 48.0f, Palette::TextQuiet, false);
        widgets::Place(view->cardCount->gameObject(), {0.5f, 0.5f}, {0.0f, -330.0f},
                       {820.0f, 100.0f});
        // The button hangs on the card, not on the panel, so its place is measured from the card's
        // top right corner.
        widgets::ButtonParts close =
            widgets::MakeButton(*view->card, "AdClose", "", "Sprites/UI/Icons/close",
                                widgets::Look::Quiet, [view] { view->CloseCard(); });
        widgets::Place(close.background->gameObject(), {1.0f, 1.0f}, {-110.0f, -110.0f},
                       {widgets::kTouch, widgets::kTouch});
        view->cardClose = &close.background->gameObject();
        view->card->SetActive(false);

        engine::Image* rateBack = widgets::Flat(*root, "RateDialog", Palette::Backdrop);
        widgets::Fill(rateBack->gameObject());
        view->rateDialog = &rateBack->gameObject();
        engine::Image* ratePanel = widgets::Panel(*view->rateDialog, "Panel", Palette::Panel);
        widgets::Place(ratePanel->gameObject(), {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 700.0f});
        engine::GameObject& rp = ratePanel->gameObject();
        engine::Text* ask = widgets::Label(rp, "Ask", "Enjoying Nightshift?", 64.0f, Palette::Text);
        widgets::Place(ask->gameObject(), {0.5f, 0.5f}, {0.0f, 230.0f}, {840.0f, 110.0f});
        engine::Text* how =
            widgets::Label(rp, "How", "Tap a star to rate it.", 44.0f, Palette::TextQuiet, false);
        widgets::Place(how->gameObject(), {0.5f, 0.5f}, {0.0f, 130.0f}, {840.0f, 80.0f});
        // Each star captures its own i by value, so the third one answers 3 whenever it is
        // pressed. The offset centres the row on the middle star: i = 1 lands at -320, 3 at 0 and
        // 5 at 320.
        for (int i = 1; i <= 5; ++i) {
            widgets::ButtonParts star =
                widgets::MakeButton(rp, "Star", "", "Sprites/UI/Icons/star", widgets::Look::Quiet,
                                    [view, i] { view->Rate(i); });
            star.icon->color = Palette::Gold;
            widgets::Place(star.background->gameObject(), {0.5f, 0.5f},
                           {(static_cast<float>(i) - 3.0f) * 160.0f, -20.0f},
                           {widgets::kTouch + 12.0f, widgets::kTouch + 12.0f});
        }
        // Declining goes through the same call as a star, with 0 standing for no rating.
        widgets::ButtonParts later = widgets::MakeButton(
            rp, "NotNow", "NOT NOW", "", widgets::Look::Quiet, [view] { view->Rate(0); });
        widgets::Place(later.background->gameObject(), {0.5f, 0.5f}, {0.0f, -230.0f},
                       {480.0f, 140.0f});
        view->rateDialog->SetActive(false);
    }
    g_view = engine::Handle<DesktopAdView>(view);
}

// Without a current service the press does nothing.
void DesktopAdView::CloseCard() {
    if (DesktopAdService* service = DesktopAdService::Current()) service->CloseCard();
}

void DesktopAdView::Rate(int stars) {
    if (DesktopReviewService* service = DesktopReviewService::Current()) service->Answer(stars);
}

void DesktopAdView::Update() {
    DesktopAdService* service = DesktopAdService::Current();
    const bool bannerOn = service && service->bannerShown();
    if (banner && banner->activeSelf() != bannerOn) banner->SetActive(bannerOn);
    // bannerOn is true only with a service, so the pointer is good here. The number last written
    // is kept while the strip is hidden, because the label keeps its text as well.
    if (bannerOn && service->bannerContent() != _shownBanner) {
        _shownBanner = service->bannerContent();
        bannerText->SetText(BannerText(_shownBanner));
    }

    const bool cardOn = service && service->card().has_value();
    // Runs on both opening and closing. Forgetting what was written makes a new card fill its
    // texts again even if it has the same content number, say 3, as the one before.
    if (card && card->activeSelf() != cardOn) {
        card->SetActive(cardOn);
        _shownContent = -1;
        _shownSeconds = -1;
    }
    if (cardOn) {
        const DesktopAdService::Card& c = *service->card();
        const bool rewarded = c.kind == DesktopAdService::CardKind::Rewarded;
        if (c.content != _shownContent) {
            _shownContent = c.content;
            cardTitle->SetText(CardTitle(c.content, rewarded));
            cardBody->SetText(CardBody(c.content));
        }
        // Rounded up, so 4.2 seconds left reads 5 and 0.3 still reads 1; the count gets to 0 when
        // no time is left.
        const int seconds = rewarded ? static_cast<int>(std::ceil(c.secondsLeft)) : 0;
        // A rewarded card's line is rewritten when the whole second changes, so the earned text
        // relies on rewardEarned being set by the time the count turns 0. An interstitial stays at
        // 0 seconds throughout, so it is rewritten every frame to follow canClose.
        if (seconds != _shownSeconds || !rewarded) {
            _shownSeconds = seconds;
            char text[64] = {};
            if (!rewarded) {
                std::snprintf(text, sizeof text, "%s",
                              c.canClose ? "" : "Closing is possible in a moment");
            } else if (c.rewardEarned) {
                std::snprintf(text, sizeof text, "Reward earned. Close to go on.");
            } else {
                std::snprintf(text, sizeof text, "Reward in %d s", seconds);
            }
            cardCount->SetText(text);
        }
        if (cardClose && cardClose->activeSelf() != c.canClose) cardClose->SetActive(c.canClose);
    }

    DesktopReviewService* review = DesktopReviewService::Current();
    const bool rateOn = review && review->dialogOpen();
    if (rateDialog && rateDialog->activeSelf() != rateOn) rateDialog->SetActive(rateOn);
}
