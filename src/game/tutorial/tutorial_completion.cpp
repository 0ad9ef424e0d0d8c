#include "game/tutorial/tutorial_completion.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "game/play/result_popups.hpp"
#include "game/progress/player_data.hpp"
#include "common/trace.hpp"
#include "game/world/const.hpp"

TutorialCompletion* TutorialCompletion::Instance() {
    if (TutorialCompletion* popup = _instance.Get()) return popup;
    auto* go = engine::GameObject::Create("TutorialCompletion");
    auto* popup = go->AddComponent<TutorialCompletion>();
    _instance = engine::Handle<TutorialCompletion>(popup);
    return popup;
}

void TutorialCompletion::Show() {
    _showing = true;
    ResultPopups::Open(ResultPopup::Complete);
    StartRoutine(IeGoOn());
}

void TutorialCompletion::NextLevel() {
    engine::PlayerPrefs::SetInt(Const::Tutorials, 1);
    engine::PlayerPrefs::Save();
    if (PlayerData::Instance) PlayerData::Instance->MapPlay = PlayerMap(0, 0);
    if (Trace::enabled()) Trace::Emit("tutorial_done", {{"Tutorials", 1}});
    engine::SceneManager::LoadScene(Const::GamePlayScene);
    _showing = false;
}

engine::Routine TutorialCompletion::IeGoOn() {
    co_await engine::WaitForSecondsRealtime(2.5f);
    if (_showing) NextLevel();
}

bool TutorialCompleted() {
    return engine::PlayerPrefs::GetInt(Const::Tutorials, 0) == 1;
}
