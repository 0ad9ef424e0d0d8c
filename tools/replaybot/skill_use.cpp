/*
 * Turns one skill use into input events timed from the start of play, and checks a trace
 * afterwards for its effect. Script reads the live target list and camera, so it needs a loaded
 * level, while InputsOf hands out its events frame by frame.
 */
#include "skill_use.hpp"

#include <nlohmann/json.hpp>

#include "engine/input/input.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/guards/security.hpp"
#include "game/play/game_play_manager.hpp"

std::optional<SkillUse> SkillUse::Named(const std::string& name) {
    if (name == "hammer") return SkillUse{Kind::Hammer};
    if (name == "burn") return SkillUse{Kind::Burn};
    return std::nullopt;
}

std::vector<ReplayEvent> SkillUse::Script(uint64_t firstPlaying) const {
    std::vector<ReplayEvent> out;
    GamePlayManager* gm = GamePlayManager::Instance();
    engine::Camera* camera = engine::Camera::main();
    if (!gm || !camera) return out;
    const auto& targets = gm->SkillTargets(kind == Kind::Hammer ? Skill::hammer : Skill::burn);
    if (targets.empty()) return out;
    // With play starting on frame 100, the skill's key goes down on 102 and up on 103, then the
    // strike is pressed on 104 and released on 105.
    const uint64_t at = firstPlaying + kDelay;
    auto key = [&](uint64_t frame, ReplayEvent::Kind k, const char* name) {
        ReplayEvent e;
        e.frame = frame;
        e.kind = k;
        e.key = name;
        out.push_back(e);
    };
    key(at, ReplayEvent::Kind::Press, name());
    key(at + 1, ReplayEvent::Kind::Release, name());
    if (kind == Kind::Burn) {
        // The highlight stands on the first target when aiming starts.
        key(at + 2, ReplayEvent::Kind::Press, "enter");
        key(at + 3, ReplayEvent::Kind::Release, "enter");
        return out;
    }
    // The pointer in reference pixels over the first target (headless, the screen is the
    // reference screen).
    const engine::Vec3 p = targets.front()->transform().position();
    const engine::Vec2 screen = camera->WorldToScreenPoint(p, engine::Input::screenSize());
    const engine::Vec2 size = engine::Input::screenSize();
    // Scales each axis on its own: x 270 on a screen 540 wide becomes 540 in the 1080-wide
    // reference.
    const engine::Vec2 reference{screen.x * 1080.0f / size.x, screen.y * 1920.0f / size.y};
    for (auto [frame, k] : {std::pair{at + 2, ReplayEvent::Kind::PointerDown},
                            std::pair{at + 3, ReplayEvent::Kind::PointerUp}}) {
        ReplayEvent e;
        e.frame = frame;
        e.kind = k;
        e.position = reference;
        out.push_back(e);
    }
    return out;
}

// Both events must name the skill, so aiming without a strike gives false. Their order is not
// checked.
bool SkillUse::Used(const std::vector<std::string>& trace, const char* skill) {
    bool started = false;
    bool struck = false;
    for (const std::string& line : trace) {
        // Parsing with exceptions off yields a discarded value for malformed text, which is not an
        // object, so such a line is skipped.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        const std::string event = j.value("event", "");
        if (event == "skill_start" && j.value("skill", "") == skill) started = true;
        if (event == "skill_strike" && j.value("skill", "") == skill) struck = true;
    }
    return started && struck;
}

// Scans the whole script and keeps its order; a frame without events gives an empty list.
std::vector<ReplayEvent> InputsOf(const std::vector<ReplayEvent>& script, uint64_t frame) {
    std::vector<ReplayEvent> out;
    for (const ReplayEvent& e : script) {
        if (e.frame == frame) out.push_back(e);
    }
    return out;
}
