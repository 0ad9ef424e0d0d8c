/*
 * Freezes the level while the popup is open and ties its switches to the saved settings. Show sets
 * the time scale to 0, and both Home and Resume must set it back to 1. Start copies the saved
 * sound and music values to the switches and the sound manager, and the Turn methods go the other
 * way, changing the sound manager and the preference together.
 */
#include "ui/popups/pause_popup.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/ui/toggle.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/world/const.hpp"
#include "services/ads_manager.hpp"
#include "services/rate.hpp"
#include "services/sound_manager.hpp"
#include "ui/screens/game_play_ui_manager.hpp"

namespace VelPlugins {

namespace {

using engine::PlayerPrefs;

// The switches are saved with SaveSoon: the popup opens and its switches turn in the middle of
// play, where a save that waits for the disk (a sync under a busy disk took over 100 ms) would
// hold the frame up.

void ApplyToSound(bool soundOn, bool musicOn) {
    // The switches say "on" while the manager takes "mute", hence the negations here and in the
    // Turn methods.
    if (!SoundManager::instance) return;
    SoundManager::instance->MuteMusic(!musicOn);
    SoundManager::instance->MuteSound(!soundOn);
}

}  // namespace

void PausePopup::Show() {
    engine::Time::SetTimeScale(0.0f);
    ShowToggleControll();
    // The qualified name is needed: this class's own Show hides the base one that takes arguments.
    BasePopup::Show({}, true, {});
}

void PausePopup::Start() {
    // A missing key counts as on and is written back as 1. For both settings any stored value
    // other than 1 counts as off.
    int sound = 1;
    if (PlayerPrefs::HasKey(Const::Sound)) {
        sound = PlayerPrefs::GetInt(Const::Sound);
    } else {
        PlayerPrefs::SetInt(Const::Sound, 1);
        PlayerPrefs::SaveSoon();
    }
    bool music = true;
    if (PlayerPrefs::HasKey(Const::Music)) {
        music = PlayerPrefs::GetInt(Const::Music) == 1;
    } else {
        PlayerPrefs::SetInt(Const::Music, 1);
        PlayerPrefs::SaveSoon();
    }
    // Set quietly: loading the switches is not the player turning them.
    if (toggleSound) toggleSound->SetIsOn(sound == 1, false);
    if (toggleMusic) toggleMusic->SetIsOn(music, false);
    ApplyToSound(sound == 1, music);
}

void PausePopup::ShowToggleControll() {
    const int mode = PlayerPrefs::GetInt(Const::controll, 1);
    // The mode is used as an index into two switches, so any other stored value leaves them as
    // they are.
    if (mode < 0 || mode > 1) return;
    if (engine::Toggle* t = toggleControll[static_cast<size_t>(mode)]) t->SetIsOn(true, false);
}

void PausePopup::TurnSound() {
    const bool on = toggleSound && toggleSound->isOn();
    if (SoundManager::instance) SoundManager::instance->MuteSound(!on);
    PlayerPrefs::SetInt(Const::Sound, on ? 1 : 0);
    PlayerPrefs::SaveSoon();
}

void PausePopup::TurnMusic() {
    const bool on = toggleMusic && toggleMusic->isOn();
    if (SoundManager::instance) {
        SoundManager::instance->MuteMusic(!on);
        // Turning music on also starts it, whereas Start only sets the mute.
        if (on) SoundManager::instance->PlayMusic();
    }
    PlayerPrefs::SetInt(Const::Music, on ? 1 : 0);
    PlayerPrefs::SaveSoon();
}

void PausePopup::ChangeControll(engine::Toggle* t) {
    // A switch going off is ignored, so only the one turned on writes the mode.
    if (!t || !t->isOn()) return;
    // The mode hangs on the object's name: rename the joystick switch and it would save 1, the
    // buttons.
    PlayerPrefs::SetInt(Const::controll, t->gameObject().name() == "ToggleJoystick" ? 0 : 1);
    PlayerPrefs::SaveSoon();
    GamePlayManager* gm = GamePlayManager::Instance();
    if (gm && gm->playUIManager) gm->playUIManager->ChangeControll();
}

void PausePopup::Home() {
    engine::SceneManager::LoadScene(Const::HomeScene);
    // Home leaves without passing through Resume, so it has to undo the stop made in Show itself.
    engine::Time::SetTimeScale(1.0f);
    Hide();
}

void PausePopup::Resume() {
    if (AdsManager::_this()) AdsManager::_this()->ToggleBanner(false);
    engine::Time::SetTimeScale(1.0f);
    Hide();
}

void PausePopup::Rate() {
    // The leading :: reaches the global class, because inside this method Rate names the method
    // itself.
    if (::Rate* rate = ::Rate::Find()) rate->Review();
}

void QuitPopup::Quit() {
    engine::Engine::QuitNow();
}

}  // namespace VelPlugins
