#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "game/replay/replay.hpp"
#include "skill_use.hpp"

// Proving a level winnable: the bot first plays it without skills; when that fails within the
// clock, it searches for the fewest skill uses (a hammer on a fan, a burn on a guard) that let
// it win, one use, then two, and so on, and wins with them. The uses come before the hero's
// first step, from its start, each aimed with the held pointer as a player's finger would
// (above the HUD's strip, on the first target in reach, clear of the HUD's buttons), at the
// first moment the target is within reach.
struct ProveOptions {
    bool verbose = false;
    // The most skill uses the search tries (a fresh player has three free uses of each skill,
    // and the search never asks for more than that of one).
    int maxSkills = 2;
    // A play that comes no nearer the next coin or the key for this long gives up.
    double stuckSeconds = 30.0;
    // Without skills, try every seed of the game's random generator, not only the first.
    bool everySeed = true;
    // Only this skill, once, on the first target of its list, as play starts, aimed as the
    // --skill replays are (tests/data/replays/skills): the search is not run.
    std::optional<SkillUse> forcedSkill;
};

// One skill use of a win: the skill and the name of the guard or fan it struck.
struct StrikeUse {
    SkillUse::Kind kind = SkillUse::Kind::Hammer;
    std::string target;
    std::string Describe() const;
};

struct Proof {
    bool won = false;
    // Why the level is not proven, naming the last thing that failed.
    std::string why;
    Replay replay;  // the winning play (played back to the win before it is handed out)
    std::string strategy;
    std::vector<StrikeUse> skills;  // the uses the win needed, in order (none: no skill needed)
    int64_t winFrame = 0;
    int64_t winMs = 0;  // game time of the win popup
    int coins = 0;
    // The closest the hero's touch circle came to a live danger's outline, and whose it was.
    float closest = 1e9f;
    std::string closestTo;
    uint64_t stillFrames = 0;   // frames of play with no key held
    uint64_t longestStill = 0;  // the longest run of them
    std::vector<engine::Vec2> path;  // the hero's place every GhostPath::kEvery frames of play
    std::vector<std::string> trace;  // the trace of the playback that proved the win
};

// Plays level `level` (from 0) of the assets the game finds now, and proves it winnable.
Proof ProveLevel(int level, const ProveOptions& options);

// Every way to pick `k` of `n` candidates (indices in increasing order), in the order in which
// the search tries them: the picks whose candidates rank first come first.
std::vector<std::vector<int>> Picks(int n, int k);
