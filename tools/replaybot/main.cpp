// The replay bot: plays each shipped level headless through the arrow keys, as a careful player
// would, and writes a replay of the first play that wins it. Run by hand, after a change to the
// levels or the guards, to regenerate the committed replays:
//
//     nightshift_replaybot --out tests/data/replays [--level N ...] [--verbose]
//     nightshift_replaybot --out tests/data/replays --docs docs/levels.md   # all, and the table
//
// It runs on one core (pin it with `taskset -c N` to time it; docs/replay.md says how long).
//
// How it plays: one still run of the level records where every guard and fan is on each frame
// (they do not react to the hero). Then, every few frames, a planner in space and time picks the
// quickest way to the next coin (in the order that makes the shortest walk, or nearest first)
// and then to the key, on a lattice of hero positions the game's movement test lets through,
// never passing within the hero's reach (plus a margin) of a danger on the frame it is there.
// When no play wins without skills, it searches for the fewest skill uses that let it win
// (prover.hpp), and the level's figures say how many it needed.
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "difficulty.hpp"
#include "engine/assets/resources.hpp"
#include "game/play/ghost_path.hpp"
#include "prover.hpp"
#include "skill_use.hpp"

namespace {

constexpr double kFrameTime = 1.0 / 60.0;

}  // namespace

int main(int argc, char** argv) {
    std::string outDir;
    std::vector<int> levels;
    bool verbose = false;
    std::string docs;
    std::string plot;
    std::string sources = NIGHTSHIFT_SOURCE_DIR "/levels";
    std::string hints = NIGHTSHIFT_SOURCE_DIR "/assets/Hints";
    std::string skillName;
    CLI::App app{"Plays every shipped level headless and writes a winning replay of each."};
    app.add_option("--skill", skillName,
                   "Use this skill (hammer or burn) as play starts; writes <skill>.json for the "
                   "one --level given");
    app.add_option("--out", outDir, "Folder for level<N>.json (N from 0)")->required();
    app.add_option("--level", levels, "Only these levels (1 is the first); repeatable")
        ->check(CLI::PositiveNumber);
    app.add_flag("--verbose", verbose, "Tell how each attempt goes");
    int maxSkills = 2;
    app.add_option("--max-skills", maxSkills,
                   "The most skill uses the search for a win tries (default 2)")
        ->check(CLI::Range(0, 6));
    app.add_option("--docs", docs, "Write the difficulty table of the levels won to this file");
    app.add_option("--plot", plot,
                   "Draw the difficulty by level to this PNG (default: levels.png beside --docs)");
    app.add_option("--sources", sources, "Folder of the level sources, for their titles");
    app.add_option("--hints", hints,
                   "Folder for each level's ghost path (the hint), from the play that won it");
    CLI11_PARSE(app, argc, argv);
    std::optional<SkillUse> skill;
    if (!skillName.empty()) {
        skill = SkillUse::Named(skillName);
        if (!skill || levels.size() != 1) {
            std::fprintf(stderr, "replaybot: --skill takes hammer or burn, and one --level\n");
            return 1;
        }
    }
    // The game logs every level it loads; the bot tells its own story.
    spdlog::set_level(spdlog::level::warn);

    const int count = engine::Resources::CountText("MapConfig");
    if (count <= 0) {
        std::fprintf(stderr, "replaybot: no levels found (is the game built?)\n");
        return 1;
    }
    if (levels.empty()) {
        for (int i = 1; i <= count; ++i) levels.push_back(i);
    }
    std::filesystem::create_directories(outDir);
    const std::vector<std::string> titles = LevelTitles(sources);
    std::vector<Difficulty> figures;
    int failures = 0;
    for (int shown : levels) {
        const int level = shown - 1;
        if (level >= count) {
            std::fprintf(stderr, "replaybot: there is no level %d (%d levels)\n", shown, count);
            ++failures;
            continue;
        }
        ProveOptions options;
        options.verbose = verbose;
        options.forcedSkill = skill;
        options.maxSkills = maxSkills;
        Proof proof = ProveLevel(level, options);
        if (!proof.won) {
            std::printf("level %d: NOT WON (%s)\n", shown, proof.why.c_str());
            std::fflush(stdout);
            ++failures;
            continue;
        }
        std::filesystem::path file =
            std::filesystem::path(outDir) /
            (skill ? std::string(skill->name()) + ".json" : "level" + std::to_string(level) + ".json");
        {
            std::ofstream f(file, std::ios::binary);
            f << ReplayToJson(proof.replay);
        }
        if (!hints.empty() && !skill) {  // a hint is the way of the golden replay
            std::filesystem::create_directories(hints);
            std::ofstream(std::filesystem::path(hints) / ("level" + std::to_string(level) + ".json"),
                          std::ios::binary)
                << GhostPathToJson(proof.path);
        }
        char closest[96] = "no danger met";
        if (!proof.closestTo.empty()) {
            std::snprintf(closest, sizeof closest, "closest to a danger %.2f units (%s)",
                          static_cast<double>(proof.closest), proof.closestTo.c_str());
        }
        std::string skills = "no skill";
        if (!proof.skills.empty()) {
            skills = std::to_string(proof.skills.size()) + " skill use" +
                     (proof.skills.size() == 1 ? "" : "s") + " (";
            for (size_t i = 0; i < proof.skills.size(); ++i)
                skills += (i ? ", " : "") + proof.skills[i].Describe();
            skills += ")";
        }
        std::printf(
            "level %d: won with %s (seed %llu) and %s: %lld frames, %.2f s of game time, %d "
            "coins, %zu input events, %.2f s standing still, %s -> %s\n",
            shown, proof.strategy.c_str(), static_cast<unsigned long long>(proof.replay.seed),
            skills.c_str(), static_cast<long long>(proof.winFrame),
            static_cast<double>(proof.winMs) / 1000.0, proof.coins, proof.replay.events.size(),
            static_cast<double>(proof.stillFrames) * kFrameTime, closest, file.string().c_str());
        std::fflush(stdout);
        Difficulty d;
        d.level = shown;
        d.title = static_cast<size_t>(level) < titles.size() ? titles[static_cast<size_t>(level)]
                                                            : std::string();
        d.seconds = static_cast<double>(proof.winMs) / 1000.0;
        d.closest = proof.closestTo.empty() ? -1.0 : proof.closest;
        d.closestTo = proof.closestTo;
        d.longestWait = static_cast<double>(proof.longestStill) * kFrameTime;
        d.skills = static_cast<int>(proof.skills.size());
        figures.push_back(d);
    }
    if (!docs.empty()) {
        std::filesystem::path page(docs);
        std::filesystem::path picture =
            plot.empty() ? page.parent_path() / "levels.png" : std::filesystem::path(plot);
        std::string error;
        if (!DrawDifficultyPlot(figures, picture, error)) {
            std::fprintf(stderr, "replaybot: cannot write %s: %s\n", picture.string().c_str(),
                         error.c_str());
            ++failures;
        }
        std::ofstream(page, std::ios::binary)
            << DifficultyPage(figures, picture.filename().string());
        std::printf("difficulty of %zu levels -> %s, %s\n", figures.size(), page.string().c_str(),
                    picture.string().c_str());
    }
    return failures == 0 ? 0 : 1;
}
