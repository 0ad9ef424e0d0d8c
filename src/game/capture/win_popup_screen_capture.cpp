#include "game/capture/win_popup_screen_capture.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "game/world/const.hpp"

void WinPopupScreenCapture::Show() {
    gameObject().SetActive(true);
    StartRoutine(ShowRank());
    ShowGold(gameObject(), EarnedInLevel());
    ShowLevel();
}

engine::Routine WinPopupScreenCapture::ShowRank() {
    // The rank table is read whole at once; a picture is shared in silence.
    ShowRankName();
    co_return;
}

void WinPopupScreenCapture::HidePopups() {
    if (popup) popup->Hide();
    // The win popup under the copy would otherwise stay over the next scene.
    if (VelPlugins::WinPopup::Exists()) VelPlugins::WinPopup::Instance()->Hide();
}

void WinPopupScreenCapture::Home() {
    engine::SceneManager::LoadScene(Const::HomeScene);
    HidePopups();
}

void WinPopupScreenCapture::NextLevel() {
    engine::SceneManager::LoadScene(Const::GamePlayScene);
    HidePopups();
}
