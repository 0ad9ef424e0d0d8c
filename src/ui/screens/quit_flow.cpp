/*
 * Answers the window's close and the move to the background according to the active scene and the
 * popups already up. Install hooks both callbacks into the engine; from then on each call reads
 * the current state afresh. The close handler returns true once it has asked a screen to put up
 * its popup, and false to let the close go ahead.
 */
#include "ui/screens/quit_flow.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/app_state.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/world/const.hpp"
#include "ui/popups/pause_popup.hpp"
#include "ui/screens/game_play_ui_manager.hpp"
#include "ui/screens/home_ui_manager.hpp"

namespace QuitFlow {

namespace {

bool PauseShowing() {
    return VelPlugins::PausePopup::Exists() && VelPlugins::PausePopup::Instance()->IsShowed();
}

GamePlayUIManager* Hud() {
    GamePlayManager* gm = GamePlayManager::Instance();
    return gm ? gm->playUIManager : nullptr;
}

}  // namespace

// The flag makes a second call do nothing, so the background listener is added once.
void Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    engine::Engine::SetQuitHandler(&OnQuitRequested);
    engine::AppState::AddListener(&OnBackground);
}

bool OnQuitRequested() {
    const std::string& scene = engine::SceneManager::ActiveSceneName();
    if (scene == Const::GamePlayScene) {
        // A second close while paused leaves the game: the player means it.
        if (PauseShowing()) return false;
        GamePlayUIManager* hud = Hud();
        // Without a HUD nothing here can open the pause popup, so the close goes through.
        if (!hud) return false;
        hud->Setting();
        return true;
    }
    if (scene == Const::HomeScene) {
        if (VelPlugins::QuitPopup::Exists() && VelPlugins::QuitPopup::Instance()->IsShowed()) {
            return false;
        }
        if (HomeUIManager* home = HomeUIManager::_this.Get()) {
            home->AskToQuit();
            return true;
        }
    }
    return false;
}

void OnBackground(bool inBackground) {
    if (inBackground) {
        GamePlayManager* gm = GamePlayManager::Instance();
        // A level in another status, or already showing the popup, is left alone.
        if (gm && gm->gameStatus == GameStatus::Playing && !PauseShowing()) {
            if (GamePlayUIManager* hud = Hud()) hud->Setting();
        }
        return;
    }
    // Back from the background: a pause popup that is up keeps the level stopped.
    if (PauseShowing()) engine::Time::SetTimeScale(0.0f);
}

}  // namespace QuitFlow
