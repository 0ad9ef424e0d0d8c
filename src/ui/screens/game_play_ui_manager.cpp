#include "ui/screens/game_play_ui_manager.hpp"

#include <charconv>
#include <cstdio>

#include "common/optimizer.hpp"
#include "common/trace.hpp"
#include "common/wait_for_cache.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/spread_work.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/progress/player_data.hpp"
#include "game/world/const.hpp"
#include "services/ads_manager.hpp"
#include "ui/popups/pause_popup.hpp"

namespace {

// Lays `label` out once with every character its changing text can take, so those glyphs are in
// the atlas before play: a digit seen for the first time mid-level would be drawn (and
// uploaded) in the middle of steady frames.
void WarmGlyphs(engine::Text* label, std::string_view characters) {
    if (!label) return;
    const std::string shown = label->text();
    label->SetText(characters);
    label->ForceMeshUpdate();
    label->SetText(shown);
}

// A number as "%d" writes it, after `prefix`, in `room`: the skill panels show theirs twice a
// second, and printf's machinery cost more than the rest of their frame.
std::string_view Number(char (&room)[32], std::string_view prefix, int n) {
    prefix.copy(room, prefix.size());
    char* const start = room + prefix.size();
    const auto [end, ec] = std::to_chars(start, room + sizeof room, n);
    return {room, static_cast<size_t>((ec == std::errc() ? end : start) - room)};
}

}  // namespace

// The labels are warmed one a frame while the level gets ready (each costs a few milliseconds
// in a browser, and all of them at once made the level's first frame a long one); whatever is
// left is warmed at once when play begins, or when there is no level to wait for.
void GamePlayUIManager::WarmNextGlyphs(bool all) {
    constexpr int kLabels = 2 + 2 * static_cast<int>(std::tuple_size_v<decltype(uIBoosters)>);
    if (_glyphsWarmed >= kLabels) return;
    // In the browser the frame's other spread-out work may have taken its time already.
    if (!all && !engine::SpreadWork::HasTime()) return;
    engine::SpreadWork::Piece piece;
    for (; _glyphsWarmed < kLabels; ++_glyphsWarmed) {
        const int i = _glyphsWarmed;
        if (i == 0) {
            WarmGlyphs(tmeshTime, "0123456789:");
        } else if (i == 1) {
            WarmGlyphs(tmeshCoins, "0123456789/");
        } else {
            UIBooster& panel = uIBoosters[static_cast<size_t>((i - 2) / 2)];
            if ((i - 2) % 2 == 0) {
                WarmGlyphs(panel.tmeshTotalVideo, "0123456789");
            } else {
                WarmGlyphs(panel.tmeshTime, "+1 FREE<br>0123456789");
            }
        }
        if (!all) {
            ++_glyphsWarmed;
            return;
        }
    }
}

void GamePlayUIManager::Start() {
    StartRoutine(IeBooster(0));
    StartRoutine(IeBooster(1));
    ChangeControll();
    if (tmeshLevel && PlayerData::Instance) {
        char text[24] = {};
        std::snprintf(text, sizeof text, "LEVEL %d", PlayerData::Instance->MapPlay.level + 1);
        tmeshLevel->SetText(text);
    }
}

void GamePlayUIManager::Update() {
    GamePlayManager* gm = GamePlayManager::Instance();
    WarmNextGlyphs(!gm || gm->gameStatus != GameStatus::Prepair);
    if (!gm || !gm->mainHero || !tmeshCoins) return;
    const int taken = gm->mainHero->coinTakeCurrentLevel / 100;
    const int inLevel = static_cast<int>(gm->mapConfig.spawnCoinConfigs.size());
    if (taken == _shownCoins && inLevel == _coinsInLevel) return;
    _shownCoins = taken;
    _coinsInLevel = inLevel;
    // Formatted in place: the count changes during play, and a frame of play allocates nothing.
    char text[24] = {};
    std::snprintf(text, sizeof text, "%d/%d", taken, inLevel);
    tmeshCoins->SetText(text);
}

void GamePlayUIManager::ChangeControll() {
    for (engine::GameObject* c : controll) {
        if (c) c->SetActive(false);
    }
    int i = engine::PlayerPrefs::GetInt(Const::controll, 1);
    // Only 0 and 1 are ever stored; anything else (a hand-edited file) gets the buttons
    // rather than no control at all.
    if (i != 0 && i != 1) i = 1;
    if (controll[static_cast<size_t>(i)]) controll[static_cast<size_t>(i)]->SetActive(true);
}

void GamePlayUIManager::ShowTime(int timeInGame) {
    _shownSeconds = timeInGame;
    _shownTime = Optimizer::SecondToTimeString(timeInGame);
    if (tmeshTime) tmeshTime->SetText(_shownTime);
    if (Trace::enabled()) Trace::Emit("clock", {{"seconds", timeInGame}, {"text", _shownTime}});
}

void GamePlayUIManager::HammerSkill() {
    if (GamePlayManager* gm = GamePlayManager::Instance()) gm->UsedSkillHammer();
}

void GamePlayUIManager::BurnSkill() {
    if (GamePlayManager* gm = GamePlayManager::Instance()) gm->UsedSkillBurn();
}

void GamePlayUIManager::Setting() {
    // Over a full-screen ad the game is held by the ad; a pause opened under it would be let
    // go when the ad closes.
    if (AdsManager::_this() && AdsManager::_this()->adShowing()) return;
    if (VelPlugins::PausePopup::Exists() && VelPlugins::PausePopup::Instance()->IsShowed()) {
        VelPlugins::PausePopup::Instance()->Resume();
        return;
    }
    if (AdsManager::_this()) AdsManager::_this()->ToggleBanner(true);
    if (auto* pause = VelPlugins::PausePopup::Instance()) pause->Show();
}

void GamePlayUIManager::ShowBooster(UIBooster& panel, const BoosterSave& booster) {
    const int n = booster.freeTime();
    char text[32];
    if (panel.tmeshTotalVideo) panel.tmeshTotalVideo->SetText(Number(text, "", n));
    if (n >= 3) {
        if (panel.rawDark && panel.rawDark->activeSelf()) panel.rawDark->SetActive(false);
        if (panel.rawIconVideo && panel.rawIconVideo->enabled())
            panel.rawIconVideo->SetEnabled(false);
        if (panel.tmeshTime && panel.tmeshTime->enabled()) panel.tmeshTime->SetEnabled(false);
        return;
    }
    if (panel.rawDark && !panel.rawDark->activeSelf()) panel.rawDark->SetActive(true);
    if (n >= 1) {
        if (panel.tmeshTime && !panel.tmeshTime->enabled()) panel.tmeshTime->SetEnabled(true);
        if (panel.rawIconVideo && panel.rawIconVideo->enabled())
            panel.rawIconVideo->SetEnabled(false);
        if (panel.tmeshTime)
            panel.tmeshTime->SetText(Number(text, "+1 FREE<br>", booster.countDown));
        return;
    }
    if (panel.rawIconVideo && !panel.rawIconVideo->enabled()) panel.rawIconVideo->SetEnabled(true);
    if (panel.tmeshTime && panel.tmeshTime->enabled()) panel.tmeshTime->SetEnabled(false);
}

engine::Routine GamePlayUIManager::IeBooster(int index) {
    UIBooster* panel = &uIBoosters[static_cast<size_t>(index)];
    while (true) {
        if (PlayerData::Instance && panel->tmeshTotalVideo) {
            const BoosterSave& b = index == 0 ? PlayerData::Instance->hammerBooster
                                              : PlayerData::Instance->burnBooster;
            char text[32];
            panel->tmeshTotalVideo->SetText(Number(text, "", b.freeTime()));
        }
        co_await WaitForCache::Instance().Wait(0.5f);
        if (PlayerData::Instance) {
            const BoosterSave& b = index == 0 ? PlayerData::Instance->hammerBooster
                                              : PlayerData::Instance->burnBooster;
            ShowBooster(*panel, b);
        }
    }
}
