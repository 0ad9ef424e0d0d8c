// The popups that close a level: the win popup, the lose popup and the tutorial's completion
// popup. Each counts the coin total up to its new value, shows the coins earned in the level,
// the rank for the new total (with its badge) and, for win and lose, the level number.
#pragma once

#include <functional>

#include "engine/core/routine.hpp"
#include "game/progress/level_stats.hpp"
#include "services/sound_manager.hpp"
#include "ui/popups/singleton_popup.hpp"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace VelPlugins {

// What the three share. `T` is the popup class itself.
class ResultPopupBase {
public:
    engine::Text* tmeshScore = nullptr;
    engine::Text* tmeshLevel = nullptr;
    engine::Text* tmeshRank = nullptr;
    engine::Text* tmeshMoneyInGame = nullptr;
    // The rank's badge picture beside its name.
    engine::Image* imgRank = nullptr;

    // Counts the total from (total - v) up to the total over 0.5 s and shows v as earned.
    void ShowGold(engine::GameObject& owner, int v);
    // "CHALLENGE " and the level number (level + 1), red and a little larger.
    void ShowLevel();
    // The rank name (and badge) for the coin total, from the rank table; false when the table
    // cannot be read (then no rank shows).
    bool ShowRankName();

    // The coins taken in the level being closed.
    static int EarnedInLevel();
    // How many result popups (win, lose, completion) have been shown since the last reset
    // (replays end a moment after the first).
    static int shownCount() { return _shown; }
    static void ResetCount() { _shown = 0; }

protected:
    static inline int _shown = 0;
};

class WinPopup : public SingletonPopup<WinPopup>, public ResultPopupBase {
public:
    void Show();
    void Home();
    void NextLevel();
    // Opens the capture popup over this one, to share a picture of the win.
    void Share();
    const char* PopupName() const override { return "win"; }

private:
    engine::Routine ShowRank();
};

class LosePopup : public SingletonPopup<LosePopup>, public ResultPopupBase {
public:
    // The picture of the template's city skyline; not set by code.
    engine::Image* rawCity = nullptr;
    // A place under the texts for one more offer: the hint, after three losses in a row on
    // the level. Shown only while there is an offer.
    engine::GameObject* extraOffer = nullptr;
    // Called at each show with the offer it makes (the template sets its caption and icon).
    std::function<void(HintOffer)> onHintOffer;

    // Notes the loss (once per play), then opens with the hint offer when the level has been
    // lost three times in a row: for a rewarded video when one is ready, else free.
    void Show();
    void Home();
    void Restart();
    void Rate();
    // The hint button. Free: the hint is granted and the level starts again with the ghost
    // path. For a video: the video plays, and only one watched to its end grants the hint (the
    // popup stays, with its offer, after one closed early); with no video ready any more, the
    // no-video warning.
    void TakeHint();
    HintOffer hintOffer() const { return _hintOffer; }
    const char* PopupName() const override { return "lose"; }
    void TraceFields(nlohmann::ordered_json& fields) const override;

private:
    engine::Routine ShowRank();
    // The hint of `level` was earned: kept for its next play, which starts now if the popup is
    // still there. Holds nothing of the popup (a video's end may come at any time).
    static void HintEarned(int level);

    HintOffer _hintOffer = HintOffer::None;
    int _hintLevel = 0;
};

class CompletePopup : public SingletonPopup<CompletePopup>, public ResultPopupBase {
public:
    engine::Text* tmeshTime = nullptr;
    // Shown after the last level was won rather than after the tutorial: its button goes home
    // and the last level stays chosen.
    bool allLevelsWon = false;
    // Called once the popup knows which of the two it closes and whether its button goes home
    // (the template sets its title and caption).
    std::function<void(bool allLevelsWon, bool home)> onMode;

    void Show();
    // The completion popup after the last level: every level is won.
    void ShowAllLevelsWon();
    void NextLevel();
    const char* PopupName() const override { return "complete"; }

private:
    engine::Routine ShowRank();
};

}  // namespace VelPlugins
