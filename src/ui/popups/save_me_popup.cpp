/*
 * Runs the timed offer to carry on after a loss, and the message box for short warnings. Opening
 * the offer starts a countdown routine, which ends the level as lost when it runs out. Accepting
 * stops that routine and hands the outcome to two static callbacks, one for a video that earned
 * the revive and one for a loss that stands. The message box either just closes or also loads the
 * home scene.
 */
#include "ui/popups/save_me_popup.hpp"

#include <cstdio>

#include "engine/anim/skeleton_animation.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/world/const.hpp"
#include "services/ads_manager.hpp"
#include "ui/popups/result_popups.hpp"

namespace VelPlugins {

namespace {
constexpr int kSeconds = 5;
}

void SaveMePopup::Show() {
    BasePopup::Show({}, true, {});
    if (skeEmoji) skeEmoji->SetAnimation(0, kEmojiAnimation, false);
    if (ring) ring->fillAmount = 1.0f;
    StartRoutine(CountDownHiden());
}

engine::Routine SaveMePopup::CountDownHiden() {
    // From 5, six waits write 5, 4, 3, 2, 1 and 0. The last one leaves time at -1, and the check
    // at the top then closes the popup without another wait.
    while (true) {
        if (time < 0) {
            Hide();
            if (GamePlayManager* gm = GamePlayManager::Instance()) {
                gm->EndLevel(GameStatus::Lose);
            } else {
                LosePopup::Instance()->Show();
            }
            co_return;
        }
        // A new wait each second, counted in game time: a pause holds the offer.
        co_await engine::WaitForSeconds(1.0f);
        char digits[12] = {};
        std::snprintf(digits, sizeof digits, "%d", time);
        if (tmeshTime) tmeshTime->SetText(digits);
        if (ring) ring->fillAmount = static_cast<float>(time) / kSeconds;
        time -= 1;
    }
}

void SaveMePopup::SaveMe() {
    AdsManager* ads = AdsManager::_this();
    if (ads && ads->IsVideoRewardedAvailble()) {
        // The countdown stops first, or it could end the level while the video plays.
        StopAllRoutines();
        Hide();
        // The popup is gone by the time the video ends: the callbacks hold nothing of it.
        if (ads->ShowReward(RewardSource::Saveme, &SaveMePopup::Revive, &SaveMePopup::LossStands)) {
            return;
        }
    }
    LosePopup::Instance()->Show();
}

void SaveMePopup::Revive() {
    GamePlayManager* gm = GamePlayManager::Instance();
    // The level may have changed while the video played, so only a hero still present in a lost
    // level is revived.
    if (!gm || !gm->mainHero || gm->gameStatus != GameStatus::Lose) {
        LosePopup::Instance()->Show();
        return;
    }
    gm->RevineHero();
}

void SaveMePopup::LossStands() {
    // A lost level always gets its result: the same as the countdown running out.
    if (GamePlayManager* gm = GamePlayManager::Instance();
        gm && gm->gameStatus == GameStatus::Lose) {
        gm->EndLevel(GameStatus::Lose);
        return;
    }
    LosePopup::Instance()->Show();
}

void PopupWarning::Show(std::string_view content) {
    if (tmeshWarning) tmeshWarning->SetText(content);
    if (onWayHome) onWayHome(wayHome);
    BasePopup::Show({}, true, {});
}

void PopupWarning::TraceFields(nlohmann::ordered_json& fields) const {
    if (tmeshWarning) fields["text"] = tmeshWarning->text();
}

void PopupWarning::ShowWithWayHome(std::string_view content) {
    // Set before Show, which passes the flag to onWayHome.
    wayHome = true;
    Show(content);
}

void PopupWarning::Hiden() {
    if (wayHome) {
        engine::Time::SetTimeScale(1.0f);
        engine::SceneManager::LoadScene(Const::HomeScene);
    }
    Hide();
}

}  // namespace VelPlugins
