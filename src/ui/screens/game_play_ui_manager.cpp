#include "ui/screens/game_play_ui_manager.hpp"

#include "common/optimizer.hpp"
#include "common/trace.hpp"
#include "engine/core/game_object.hpp"

namespace {
constexpr int kLevelSeconds = 240;
constexpr int kHurrySeconds = 30;
}  // namespace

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
