#include "ui/screens/level_popups_ahead.hpp"

#include <chrono>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/render/backend.hpp"
#include "engine/ui/atlas.hpp"
#include "engine/ui/ui_sprites.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/world/const.hpp"
#include "ui/popups/pause_popup.hpp"
#include "ui/popups/popup_manager_vel.hpp"

namespace {

bool WindowDraws() {
    const engine::Backend* backend = engine::Backend::current();
    return backend && !backend->headless();
}

}  // namespace

void LevelPopupsAhead::Update() {
    if (!WindowDraws()) return;
    PreparePause();
    DrawHomeAhead();
}

void LevelPopupsAhead::PreparePause() {
    if (_prepared) return;
    const uint64_t frame = engine::Time::frameCount();
    if (_playingSince == 0) {
        GamePlayManager* gm = GamePlayManager::Instance();
        if (!gm || gm->gameStatus != GameStatus::Playing) return;
        _playingSince = frame;
    }
    if (frame < _playingSince + kPrepareAfterFrames) return;
    // Once it has shown it is in the caches anyway.
    if (VelPlugins::PausePopup::Exists()) {
        _prepared = true;
        return;
    }
    engine::GameObject* unseen = _unseen.Get();
    if (!unseen) {
        VelPlugins::PopupManagerVel* manager = VelPlugins::PopupManagerVel::Instance();
        unseen = manager ? manager->InstantiateUnseen<VelPlugins::PausePopup>() : nullptr;
        if (!unseen) {
            _prepared = true;
            return;
        }
        _unseen = engine::Handle<engine::GameObject>(unseen);
        _nextGraphic = 0;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point began = Clock::now();
    const bool done = engine::UiSystem::Prepare(*unseen, _nextGraphic, [began] {
        return std::chrono::duration<double, std::milli>(Clock::now() - began).count() < kPrepareMs;
    });
    if (!done) return;
    engine::GameObject::Destroy(unseen);
    _unseen = {};
    _prepared = true;
    // The glyphs and pictures went into the atlas: its pages' textures are made or brought up
    // to date now, not by the frame the popup opens in (a page only the popup draws from would
    // be made there).
    if (engine::Backend* backend = engine::Backend::current()) {
        for (const auto& page : engine::UiAtlas::pages()) backend->PrepareTexture(*page);
    }
}

void LevelPopupsAhead::DrawHomeAhead() {
    VelPlugins::PopupManagerVel* manager = VelPlugins::PopupManagerVel::Instance();
    const bool showing = manager && manager->Top() != nullptr;
    const uint64_t frame = engine::Time::frameCount();
    if (!showing) {
        _popupSince = 0;
        // The last popup closed and play goes on: what was drawn ahead for home is not needed.
        if (_drawnAhead && !engine::SceneManager::HasPendingLoad()) {
            engine::UiSprites::DropDrawnAhead();
            _drawnAhead = false;
        }
        return;
    }
    if (_popupSince == 0) _popupSince = frame;
    if (_drawnAhead || frame < _popupSince + kDrawAheadAfterFrames) return;
    engine::UiSprites::DrawAhead(Const::HomeScene);
    _drawnAhead = true;
}

void LevelPopupsAhead::OnDestroy() {
    if (engine::GameObject* unseen = _unseen.Get()) engine::GameObject::Destroy(unseen);
}
