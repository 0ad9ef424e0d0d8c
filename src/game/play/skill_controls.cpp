/*
 * Lets the keyboard start a skill, step through its targets and strike one. Update handles the
 * frame's keys first, then compares aiming with the frame before to choose or drop a target, and
 * places the mark last. Only an index into the manager's target list is kept, and highlighted()
 * checks it afresh at each use.
 */
#include "game/play/skill_controls.hpp"

#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/guards/security.hpp"
#include "game/play/game_play_manager.hpp"
#include "ui/screens/game_play_ui_manager.hpp"

namespace {

bool Aiming(const GamePlayManager* gm) {
    return gm && gm->gameStatus == GameStatus::StopBySkill && gm->skillCurrent != Skill::none;
}

// A target the player can strike: still standing, and on the screen (a ninja away between two
// segments is offered too, but off the floor, where no finger can reach it either).
bool Strikable(const Security* target) {
    if (target->status() != EnemyStatus::Normal) return false;
    const engine::Camera* camera = engine::Camera::main();
    // With no camera there is no screen to be off, so a standing target counts.
    if (!camera) return true;
    const engine::Vec2 at = camera->WorldToScreenPoint(target->transform().position());
    const engine::Vec2 screen = engine::Screen::size();
    return at.x >= 0.0f && at.y >= 0.0f && at.x <= screen.x && at.y <= screen.y;
}

}  // namespace

Security* SkillControls::highlighted() const {
    GamePlayManager* gm = GamePlayManager::Instance();
    if (!Aiming(gm) || _index < 0) return nullptr;
    const auto& targets = gm->SkillTargets(gm->skillCurrent);
    // The index may be out of date: the list can differ, or the target may have fallen or left the
    // screen since it was chosen.
    if (static_cast<size_t>(_index) >= targets.size()) return nullptr;
    Security* target = targets[static_cast<size_t>(_index)];
    return Strikable(target) ? target : nullptr;
}

// Call only while aiming, as the manager is used unchecked.
void SkillControls::MoveHighlight() {
    GamePlayManager* gm = GamePlayManager::Instance();
    const auto& targets = gm->SkillTargets(gm->skillCurrent);
    const int count = static_cast<int>(targets.size());
    for (int step = 1; step <= count; ++step) {
        // Wraps round and tries the current target last. Of three targets, index 2 tries 0, 1, 2,
        // and no choice (-1) also starts at 0. An empty list skips the loop, so there is no
        // remainder by zero.
        const int i = ((_index < 0 ? -1 : _index) + step) % count;
        if (Strikable(targets[static_cast<size_t>(i)])) {
            _index = i;
            return;
        }
    }
    _index = -1;
}

void SkillControls::PlaceHighlight() {
    engine::GameObject* mark = highlight.Get();
    if (!mark) return;
    Security* target = highlighted();
    if (!target) {
        if (mark->activeSelf()) mark->SetActive(false);
        return;
    }
    if (!mark->activeSelf()) mark->SetActive(true);
    mark->transform().SetPosition(target->transform().position());
}

void SkillControls::Update() {
    GamePlayManager* gm = GamePlayManager::Instance();
    if (!gm) return;
    for (const engine::InputEvent& e : engine::Input::Events()) {
        if (e.type != engine::InputEvent::Type::KeyDown) continue;
        switch (e.key) {
            case engine::Key::H:
                // As the hammer button does: the tutorial's HUD moves its tutorial on too.
                if (gm->playUIManager) {
                    gm->playUIManager->HammerSkill();
                } else {
                    gm->UsedSkillHammer();
                }
                break;
            case engine::Key::B:
                gm->UsedSkillBurn();
                break;
            case engine::Key::Tab:
                if (Aiming(gm)) MoveHighlight();
                break;
            case engine::Key::Space:
            case engine::Key::Enter:
                // Outside aiming highlighted() is null, so these keys then do nothing.
                if (Security* target = highlighted()) gm->StrikeSkillTarget(target);
                break;
            default:
                break;
        }
    }
    // Read after the keys, which may just have begun or ended aiming.
    const bool aiming = Aiming(gm);
    if (aiming && !_wasAiming) {
        _index = -1;
        MoveHighlight();
    }
    if (!aiming) _index = -1;
    _wasAiming = aiming;
    // Runs every frame so the mark follows a moving target, and hides once aiming is over.
    PlaceHighlight();
}
