/*
 * Fills and opens the popups that end a level: win, lose and completion. Each Show starts its
 * ShowRank routine, opens through BasePopup and then sets off the coin texts; without a rank table
 * ShowRank stops early, with no sound and no ad. The buttons change the player's progress first
 * where they need to, then load a scene and hide. The lose popup also settles a hint offer in
 * Show, which TakeHint acts on later, and an earned hint leads back to Restart.
 */
#include "ui/popups/result_popups.hpp"

#include <string>

#include "common/optimizer.hpp"
#include "common/trace.hpp"
#include "common/wait_for_cache.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/capture/capture_popup.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/progress/player_data.hpp"
#include "game/progress/rank.hpp"
#include "game/tutorial/tutorial_completion.hpp"
#include "game/world/const.hpp"
#include "services/ads_manager.hpp"
#include "services/rate.hpp"
#include "ui/popups/level_flow.hpp"
#include "ui/popups/save_me_popup.hpp"

namespace VelPlugins {

namespace {

constexpr float kCountSeconds = 0.5f;

int CoinTotal() {
    return PlayerData::Instance ? PlayerData::Instance->coin() : 0;
}
int LevelPlayed() {
    return PlayerData::Instance ? PlayerData::Instance->MapPlay.level : 0;
}

void PlaySound(Sound sound) {
    if (SoundManager::instance) SoundManager::instance->PlaySound(sound);
}

}  // namespace

int ResultPopupBase::EarnedInLevel() {
    GamePlayManager* gm = GamePlayManager::Instance();
    return gm && gm->mainHero ? gm->mainHero->coinTakeCurrentLevel : 0;
}

// Counts the total up to its present value, which is taken to include `v` already: with a total of
// 120 and 20 earned, the text runs from 100 to 120.
void ResultPopupBase::ShowGold(engine::GameObject& owner, int v) {
    const int total = CoinTotal();
    // Copied to locals so that the tween callbacks capture the text pointers and not the popup.
    engine::Text* money = tmeshMoneyInGame;
    engine::Text* score = tmeshScore;
    engine::Tween::Int(total - v, total, kCountSeconds, [money](int running) {
        if (money)
            money->SetText(
                Optimizer::JoinString({"TOTAL IN GAME: ", static_cast<int64_t>(running)}));
    }).SetTarget(owner);
    // Both ends are `v`, so the earned figure stands still; the tween is only the means of writing
    // it.
    engine::Tween::Int(v, v, kCountSeconds, [score](int running) {
        if (score)
            score->SetText(
                Optimizer::JoinString({"Your Earned: + ", static_cast<int64_t>(running)}));
    }).SetTarget(owner);
}

void ResultPopupBase::ShowLevel() {
    if (!tmeshLevel) return;
    // Levels are zero-based, so level 0 reads as challenge 1.
    tmeshLevel->SetText(
        Optimizer::JoinString({"CHALLENGE ", "<color=red><size=39>",
                               static_cast<int64_t>(LevelPlayed() + 1), "</size></color>"}));
}

bool ResultPopupBase::ShowRankName() {
    Result<RankConfig> table = RankConfig::Load();
    // Leaves the rank text and picture untouched and tells the caller to stop.
    if (!table) return false;
    const int total = CoinTotal();
    if (tmeshRank) tmeshRank->SetText(table->GetRankNameByPoints(total));
    if (imgRank) {
        imgRank->SetSprite(table->GetRankSpriteByPoints(total));
        // Switched on only after its sprite is set.
        imgRank->gameObject().SetActive(true);
    }
    return true;
}

// ---- win ---------------------------------------------------------------------------------------

void WinPopup::Show() {
    ++_shown;
    StartRoutine(ShowRank());
    BasePopup::Show({}, true, {});
    ShowGold(gameObject(), EarnedInLevel());
    ShowLevel();
}

engine::Routine WinPopup::ShowRank() {
    // The table is read whole at once: the wait for it is over before the first frame.
    if (!ShowRankName()) co_return;
    PlaySound(Sound::levelWin);
    co_await WaitForCache::Instance().Wait(0.5f);
    // Levels 0 and 1 show no ad; the first to show one is level 2, which the popup calls challenge
    // 3.
    if (LevelPlayed() > 1 && AdsManager::_this()) AdsManager::_this()->ShowInter();
}

void WinPopup::Home() {
    // Unlike NextLevel, this does not move the chosen level on, so the level just won stays
    // chosen.
    engine::SceneManager::LoadScene(Const::HomeScene);
    Hide();
}

void WinPopup::Share() {
    if (CapturePopup* capture = CapturePopup::Instance()) capture->Show();
}

void WinPopup::NextLevel() {
    // Moved on before the play scene is loaded. After the last level the choice does not change,
    // so the same level is loaded again.
    if (PlayerData::Instance) LevelFlow::AdvanceAfterWin(*PlayerData::Instance);
    engine::SceneManager::LoadScene(Const::GamePlayScene);
    Hide();
}

// ---- lose --------------------------------------------------------------------------------------

void LosePopup::Show() {
    ++_shown;
    GamePlayManager* gm = GamePlayManager::Instance();
    // Comes before LevelStats::Load below; moved after it, the stats read there could miss this
    // loss.
    if (gm) gm->NoteLoss();
    // Remembered so that a hint goes to the level that was lost, even if the chosen level changes
    // before it is earned.
    _hintLevel = LevelPlayed();
    // Reset on each show, since the condition below may leave it unset and an old offer would
    // stay.
    _hintOffer = HintOffer::None;
    // Only a level the player is stuck on asks the ad service (which counts each question).
    const LevelStats stats = LevelStats::Load();
    if (gm && gm->levelResource.empty() &&
        stats.Get(_hintLevel).lossesInARow >= LevelStats::kLossesForHint) {
        AdsManager* ads = AdsManager::_this();
        // A missing ad service counts as having no video ready.
        _hintOffer = stats.OfferAfterLoss(_hintLevel, ads && ads->IsVideoRewardedAvailble());
    }
    if (extraOffer) extraOffer->SetActive(_hintOffer != HintOffer::None);
    if (onHintOffer) onHintOffer(_hintOffer);
    StartRoutine(ShowRank());
    // The offer must be settled by now: the base Show writes the trace line, and TraceFields reads
    // _hintOffer for it.
    BasePopup::Show({}, true, {});
    ShowGold(gameObject(), EarnedInLevel());
    ShowLevel();
}

engine::Routine LosePopup::ShowRank() {
    if (!ShowRankName()) co_return;
    PlaySound(Sound::levelLose);
    // The same level limit as after a win, but without the half-second wait.
    if (LevelPlayed() > 1 && AdsManager::_this())
        AdsManager::_this()->ShowInterstitialWithCountDown();
    co_await engine::NextFrame{};
}

void LosePopup::Home() {
    engine::SceneManager::LoadScene(Const::HomeScene);
    Hide();
}

void LosePopup::Restart() {
    // The chosen level is left alone, so the lost level is the one played again.
    engine::SceneManager::LoadScene(Const::GamePlayScene);
    Hide();
}

void LosePopup::Rate() {
    if (::Rate* rate = ::Rate::Find()) rate->Review();
}

namespace {

const char* HintOfferName(HintOffer offer) {
    switch (offer) {
        case HintOffer::None:
            return "none";
        case HintOffer::ForVideo:
            return "video";
        case HintOffer::Free:
            return "free";
    }
    // Reached only by a value outside the three cases. With no default in the switch, a compiler
    // can warn when an offer is added and not handled.
    return "?";
}

}  // namespace

void LosePopup::TraceFields(nlohmann::ordered_json& fields) const {
    // Without an offer the key is left out of the trace line altogether.
    if (_hintOffer != HintOffer::None) fields["hint"] = HintOfferName(_hintOffer);
}

void LosePopup::TakeHint() {
    const int level = _hintLevel;
    switch (_hintOffer) {
        case HintOffer::None:
            return;
        case HintOffer::Free:
            HintEarned(level);
            return;
        case HintOffer::ForVideo: {
            AdsManager* ads = AdsManager::_this();
            // Asked again because the answer from Show may be out of date by the time the player
            // taps. The callback captures only the level number, so it does not depend on this
            // popup still existing. If no video is ready or ShowReward returns false, the warning
            // below is shown instead.
            if (ads && ads->IsVideoRewardedAvailble() &&
                ads->ShowReward(RewardSource::Hint, [level] { HintEarned(level); })) {
                return;
            }
            if (auto* warning = PopupWarning::Instance()) warning->Show(kNoVideoWarning);
            return;
        }
    }
}

void LosePopup::HintEarned(int level) {
    LevelStats stats = LevelStats::Load();
    stats.GrantHint(level);
    // Saved before the restart, so the grant is stored by the time the level loads again.
    stats.Save();
    if (Trace::enabled()) Trace::Emit("hint_taken", {{"level", level}});
    // Exists is asked first because Instance would make a new copy of a popup that is gone. If the
    // popup is gone or already hiding, the hint is kept but nothing restarts.
    if (Exists() && Instance()->IsShowed()) Instance()->Restart();
}

// ---- completion
// ------------------------------------------------------------------------------------

void CompletePopup::Show() {
    ++_shown;
    // The second value tells whether the next button leads home; it is the same condition that
    // NextLevel tests, and the two must stay alike.
    if (onMode) onMode(allLevelsWon, allLevelsWon || TutorialLaunch::fromHome);
    StartRoutine(ShowRank());
    BasePopup::Show({}, true, {});
    ShowGold(gameObject(), EarnedInLevel());
}

engine::Routine CompletePopup::ShowRank() {
    if (!ShowRankName()) co_return;
    PlaySound(Sound::levelWin);
    co_await engine::NextFrame{};
}

void CompletePopup::ShowAllLevelsWon() {
    // Set before Show, which passes it to onMode; NextLevel reads it again later.
    allLevelsWon = true;
    Show();
}

void CompletePopup::NextLevel() {
    if (allLevelsWon || TutorialLaunch::fromHome) {
        // Nothing comes after the last level: home, which offers it again. The tutorial played
        // again from home goes back there; it was completed long ago.
        if (!allLevelsWon && Trace::enabled()) Trace::Emit("tutorial_done", {{"from_home", true}});
        engine::SceneManager::LoadScene(Const::HomeScene);
        Hide();
        return;
    }
    // The first time through the tutorial: the completion mark and the fresh PlayerMap are both
    // set before the play scene is loaded, so it starts from them.
    engine::PlayerPrefs::SetInt(Const::Tutorials, 1);
    engine::PlayerPrefs::SaveSoon();
    if (PlayerData::Instance) PlayerData::Instance->MapPlay = PlayerMap(0, 0);
    if (Trace::enabled()) Trace::Emit("tutorial_done", {{"Tutorials", 1}});
    engine::SceneManager::LoadScene(Const::GamePlayScene);
    Hide();
}

}  // namespace VelPlugins
