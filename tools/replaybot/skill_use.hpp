#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/replay/replay.hpp"

// A skill the bot uses once, right after play starts, with the hero still at its start: the
// skill's key, then a strike on the first target of its list, by the held pointer (hammer) or
// by the keyboard's highlight and Enter (burn). The guards' forecast is recorded with the same
// inputs, so the planner knows the struck one is gone.
struct SkillUse {
    enum class Kind { Hammer, Burn };
    Kind kind = Kind::Hammer;

    // "hammer" or "burn"; nothing for another text.
    static std::optional<SkillUse> Named(const std::string& name);
    const char* name() const { return kind == Kind::Hammer ? "hammer" : "burn"; }

    // Frames after the first frame of play at which the skill's key goes down.
    static constexpr uint64_t kDelay = 2;

    // The inputs of the use, with their frames, for a level whose play started on frame
    // `firstPlaying`. Empty when the level has no target for the skill.
    std::vector<ReplayEvent> Script(uint64_t firstPlaying) const;
    // Whether the played trace shows the skill used and its target struck.
    static bool Used(const std::vector<std::string>& trace, const char* skill);
};

// The inputs of `script` that belong to `frame`.
std::vector<ReplayEvent> InputsOf(const std::vector<ReplayEvent>& script, uint64_t frame);
