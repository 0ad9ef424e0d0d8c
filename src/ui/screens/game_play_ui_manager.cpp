#include "ui/screens/game_play_ui_manager.hpp"

#include "game/play/game_play_manager.hpp"

#include "common/optimizer.hpp"
#include "common/trace.hpp"
#include "engine/core/game_object.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "game/world/const.hpp"

namespace {
constexpr int kLevelSeconds = 240;
constexpr int kHurrySeconds = 30;
}  // namespace

void GamePlayUIManager::Start() {
    ChangeControll();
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
    if (timeBar) {
        float left = static_cast<float>(timeInGame) / kLevelSeconds;
        engine::Transform& t = timeBar->transform();
        t.SetLocalScale({left, 1.0f, 1.0f});
        // Anchored at its left end: the bar shrinks toward it.
        t.SetLocalPosition({-timeBarWidth * 0.5f * (1.0f - left), t.localPosition().y, 0.0f});
        timeBar->color = timeInGame <= kHurrySeconds ? engine::Color{0.95f, 0.3f, 0.25f, 0.9f}
                                                     : engine::Color{0.45f, 0.85f, 1.0f, 0.8f};
    }
    if (Trace::enabled()) Trace::Emit("clock", {{"seconds", timeInGame}, {"text", _shownTime}});
}

void GamePlayUIManager::HammerSkill() {
    if (GamePlayManager* gm = GamePlayManager::Instance()) gm->UsedSkillHammer();
}
