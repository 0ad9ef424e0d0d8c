// The replay bot: plays each shipped level headless through the arrow keys, as a careful player
// would, and writes a replay of the first play that wins it. Run by hand, after a change to the
// levels or the guards, to regenerate the committed replays:
//
//     nightshift_replaybot --out tests/data/replays [--level N ...] [--verbose]
//
// How it plays: one still run of the level records where every guard and fan is on each frame
// (they do not react to the hero). Then, every few frames, a planner in space and time picks the
// quickest way to the next coin (in the order that makes the shortest walk, or nearest first)
// and then to the key, on a lattice of hero positions the game's movement test lets through,
// never passing within the hero's reach (plus a margin) of a danger on the frame it is there.
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/trace.hpp"
#include "danger.hpp"
#include "difficulty.hpp"
#include "engine/assets/resources.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "game/hero/hero.hpp"
#include "game/hero/hero_shape.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/play/ghost_path.hpp"
#include "ui/popups/result_popups.hpp"
#include "game/world/coin.hpp"
#include "game/world/store_house.hpp"
#include "planner.hpp"
#include "session.hpp"
#include "skill_use.hpp"

using engine::Vec2;

namespace {

constexpr double kFrameTime = 1.0 / 60.0;
// A level's clock runs 240 s; a run that has not ended after this many seconds never will.
constexpr double kGiveUpSeconds = 250.0;
// How close to a coin or the key the hero walks (they are taken from 0.5 units away).
constexpr float kReachRadius = 0.35f;

struct Strategy {
    const char* name;
    int framesPerStep;
    float margin;    // clearance kept from dangers beyond the hero's own radius
    bool bestOrder;  // shortest walk through every coin, or nearest coin first
};

const Strategy kStrategies[] = {
    {"shortest walk, 5-frame steps", 5, 0.10f, true},
    {"nearest first, 5-frame steps", 5, 0.10f, false},
    {"shortest walk, wide berth", 5, 0.20f, true},
    {"shortest walk, 4-frame steps", 4, 0.12f, true},
    {"nearest first, 3-frame steps", 3, 0.12f, false},
    {"nearest first, wide berth", 5, 0.25f, false},
};
const uint64_t kSeeds[] = {1, 2, 3};

// What the bot knows of a level before it plays it.
struct LevelInfo {
    int level = 0;
    uint64_t seed = 1;
    std::shared_ptr<const engine::Picture> picture;
    MapConfig mapConfig;
    Vec2 heroStart;
    float frameWalk = 0.04f;  // how far the hero walks in one frame
    DangerTimeline danger;
    // A skill to use as play starts, and its inputs (set by the survey).
    std::optional<SkillUse> skill;
    std::vector<ReplayEvent> script;
};

struct Outcome {
    bool won = false;
    std::string why;
    uint64_t frames = 0;
    std::vector<ReplayEvent> events;
    // The closest the hero's trigger came to a live danger's outline, and whose it was.
    float closest = 1e9f;
    std::string closestTo;
    uint64_t stillFrames = 0;   // frames of play with no key held
    uint64_t longestStill = 0;  // the longest run of them
    std::vector<Vec2> path;     // the hero's place every kGhostEvery frames of play
    uint64_t stillRun = 0;
};

Replay Setup(int level, uint64_t seed) {
    Replay r;
    r.level = level;
    r.frameTime = kFrameTime;
    r.seed = seed;
    return r;
}

uint64_t FrameCap() {
    return static_cast<uint64_t>(kGiveUpSeconds / kFrameTime);
}

Vec2 HeroPosition() {
    engine::Vec3 p = GameSession::hero()->transform().localPosition();
    return {p.x, p.y};
}

// A still run: the hero never moves (no danger may come near its start), and the run records
// the level and every frame of its dangers until the clock runs out.
bool Survey(LevelInfo& info, std::string& why) {
    GameSession session(Setup(info.level, info.seed));
    bool started = false;
    while (session.frame() < FrameCap()) {
        session.Step(InputsOf(info.script, session.frame() + 1));
        GamePlayManager* gm = GameSession::manager();
        if (gm && gm->loadError()) {
            why = *gm->loadError();
            return false;
        }
        // While a skill is aimed the guards stand still, but the forecast goes on frame by frame.
        const bool aiming = gm && gm->gameStatus == GameStatus::StopBySkill;
        if (!GameSession::playing() && !(started && aiming)) {
            if (started) break;
            continue;
        }
        if (!started) {
            started = true;
            info.picture = gm->storeHouse ? gm->storeHouse->tture : nullptr;
            if (!info.picture || !GameSession::hero()) {
                why = "the level started without its picture or its hero";
                return false;
            }
            info.mapConfig = gm->mapConfig;
            info.heroStart = HeroPosition();
            info.frameWalk = engine::Time::deltaTime() * GameSession::hero()->speed;
            info.danger.ReadShapes();
            if (info.skill) {
                info.script = info.skill->Script(session.frame());
                if (info.script.empty()) {
                    why = std::string("the level has no target for the ") + info.skill->name();
                    return false;
                }
            }
        }
        info.danger.Capture(session.frame());
        if (GameSession::hero()->isDie) {
            why = "the hero was caught standing at its start";
            return false;
        }
    }
    if (!started) why = "the level never started";
    return started;
}

const char* DirectionName(int dx, int dy) {
    if (dx > 0) return "right";
    if (dx < 0) return "left";
    if (dy > 0) return "up";
    return "down";
}

// The keys held now, and the events that change them to the ones wanted.
struct Keys {
    int horizontal = 0;
    int vertical = 0;

    void Change(int h, int v, uint64_t frame, std::vector<ReplayEvent>& out) {
        auto event = [&](ReplayEvent::Kind kind, int dx, int dy) {
            ReplayEvent e;
            e.frame = frame;
            e.kind = kind;
            e.direction = DirectionName(dx, dy);
            out.push_back(e);
        };
        if (h != horizontal) {
            if (horizontal != 0) event(ReplayEvent::Kind::Release, horizontal, 0);
            if (h != 0) event(ReplayEvent::Kind::Press, h, 0);
            horizontal = h;
        }
        if (v != vertical) {
            if (vertical != 0) event(ReplayEvent::Kind::Release, 0, vertical);
            if (v != 0) event(ReplayEvent::Kind::Press, 0, v);
            vertical = v;
        }
    }
};

std::string Where(Vec2 p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f)", static_cast<double>(p.x),
                  static_cast<double>(p.y));
    return text;
}

class Attempt {
public:
    Attempt(const LevelInfo& info, const Strategy& strategy, bool verbose)
        : _info(info), _strategy(strategy), _verbose(verbose) {}

    Outcome Run();

private:
    // Lays the lattice out from `origin` and measures the way to every target on it.
    bool Anchor(Vec2 origin, std::string& why);
    bool PrepareTargets(std::string& why);
    int NextTarget(int at) const;
    std::vector<Coin*> LiveCoins() const;
    void Decide(uint64_t frame, std::vector<ReplayEvent>& inputs);

    const LevelInfo& _info;
    const Strategy& _strategy;
    bool _verbose;
    std::unique_ptr<Lattice> _lattice;
    std::unique_ptr<Planner> _planner;
    // Per target (each coin, then the key): steps to it from every node.
    std::vector<std::vector<int>> _stepsTo;
    std::vector<int> _order;
    std::vector<bool> _taken;
    std::vector<Coin*> _coins;  // the live coin of each coin record
    Keys _keys;
    int _expected = -1;  // the node the last decision should bring the hero to
    // The way being followed to `_pathTarget`, and the index of its next action.
    std::vector<int> _path;
    size_t _pathNext = 0;
    int _pathTarget = -1;
    uint64_t _searchAgainAt = 0;
    static constexpr uint64_t kSearchPause = 30;
};

bool Attempt::Anchor(Vec2 origin, std::string& why) {
    _lattice =
        std::make_unique<Lattice>(*_info.picture, origin, _strategy.framesPerStep, _info.frameWalk);
    _planner = std::make_unique<Planner>(
        *_lattice, _info.danger,
        PlanLimits{HeroShape::colliderRadius + _strategy.margin, 1500, 150000, 40});
    const auto& coins = _info.mapConfig.spawnCoinConfigs;
    const int start = _lattice->Nearest(origin);
    _stepsTo.clear();
    for (size_t i = 0; i <= coins.size(); ++i) {
        Vec2 target = i < coins.size() ? Vec2{coins[i].coinPos.x, coins[i].coinPos.y}
                                       : Vec2{_info.mapConfig.keyPos.x, _info.mapConfig.keyPos.y};
        std::vector<int> steps = _lattice->StepsTo(_lattice->Within(target, kReachRadius));
        if ((start < 0 || steps[static_cast<size_t>(start)] == Lattice::kUnreachable) &&
            why.empty()) {
            why = (i < coins.size() ? "coin " + std::to_string(i) : std::string("the key")) +
                  " at " + Where(target) + " cannot be reached from " + Where(origin);
        }
        _stepsTo.push_back(std::move(steps));
    }
    return why.empty();
}

bool Attempt::PrepareTargets(std::string& why) {
    if (!Anchor(_info.heroStart, why)) return false;
    const auto& coins = _info.mapConfig.spawnCoinConfigs;
    const int start = _lattice->Nearest(_info.heroStart);
    // The node nearest each coin, to measure the walks between coins.
    std::vector<int> rep;
    for (size_t i = 0; i < coins.size(); ++i) {
        Vec2 target{coins[i].coinPos.x, coins[i].coinPos.y};
        int best = -1;
        for (int g : _lattice->Within(target, kReachRadius)) {
            if (best < 0 || (_lattice->Position(g) - target).Length() <
                                (_lattice->Position(best) - target).Length()) {
                best = g;
            }
        }
        rep.push_back(best);
    }
    const size_t n = coins.size();
    std::vector<int> fromStart(n);
    std::vector<std::vector<int>> between(n, std::vector<int>(n));
    std::vector<int> toKey(n);
    for (size_t i = 0; i < n; ++i) {
        fromStart[i] = _stepsTo[i][static_cast<size_t>(start)];
        for (size_t j = 0; j < n; ++j) between[i][j] = _stepsTo[j][static_cast<size_t>(rep[i])];
        toKey[i] = _stepsTo[n][static_cast<size_t>(rep[i])];
    }
    _order = CoinOrder(fromStart, between, toKey);
    _taken.assign(n, false);
    return true;
}

std::vector<Coin*> Attempt::LiveCoins() const {
    std::vector<Coin*> out;
    GamePlayManager* gm = GameSession::manager();
    if (!gm || !gm->storeHouse || !gm->storeHouse->coinType1) return out;
    engine::Transform* parent = gm->storeHouse->coinType1->transform().parent();
    if (!parent) return out;
    parent->gameObject().GetComponentsInChildren<Coin>(out, false);
    return out;
}

// The target to head for from node `at`: a coin index, or the key (the coin count).
int Attempt::NextTarget(int at) const {
    const size_t n = _taken.size();
    if (_strategy.bestOrder) {
        for (int i : _order) {
            if (!_taken[static_cast<size_t>(i)]) return i;
        }
        return static_cast<int>(n);
    }
    int best = static_cast<int>(n);
    for (size_t i = 0; i < n; ++i) {
        if (_taken[i]) continue;
        if (best == static_cast<int>(n) ||
            _stepsTo[i][static_cast<size_t>(at)] <
                _stepsTo[static_cast<size_t>(best)][static_cast<size_t>(at)]) {
            best = static_cast<int>(i);
        }
    }
    return best;
}

void Attempt::Decide(uint64_t frame, std::vector<ReplayEvent>& inputs) {
    for (size_t i = 0; i < _coins.size(); ++i) {
        if (_coins[i] && _coins[i]->taken()) _taken[i] = true;
    }
    const Vec2 p = HeroPosition();
    int at = _lattice->Nearest(p);
    if (at < 0 || (_lattice->Position(at) - p).Length() > 0.005f) {
        // A step went otherwise than planned (a probe on a wall's edge): lay the lattice out
        // again from where the hero really is, so plans and walls agree again.
        if (_verbose) {
            std::fprintf(stderr, "  frame %llu: hero at %s, planned %s; re-anchoring\n",
                         static_cast<unsigned long long>(frame), Where(p).c_str(),
                         _expected >= 0 ? Where(_lattice->Position(_expected)).c_str() : "?");
        }
        std::string why;
        if (!Anchor(p, why) && _verbose) std::fprintf(stderr, "  %s\n", why.c_str());
        at = _lattice->Nearest(p);
    }
    const int target = NextTarget(at);
    const std::vector<int>& steps = _stepsTo[static_cast<size_t>(target)];
    if (_verbose && frame % 600 < static_cast<uint64_t>(_strategy.framesPerStep)) {
        std::fprintf(stderr, "  frame %llu: hero at %s heading for target %d, %d steps away\n",
                     static_cast<unsigned long long>(frame), Where(p).c_str(), target,
                     steps[static_cast<size_t>(at)]);
    }
    int action = 0;
    if (target == _pathTarget && at == _expected && _pathNext < _path.size()) {
        // Still on the way planned: it was safe for every frame of it when it was found.
        action = _path[_pathNext++];
    } else {
        _path.clear();
        _pathNext = 0;
        _pathTarget = -1;
        // A search that found no way costs the most; after one, dodge for a while before
        // searching again.
        Planner::Plan plan;
        if (frame >= _searchAgainAt) plan = _planner->Toward(at, frame, steps);
        if (plan.action < 0 && frame >= _searchAgainAt) _searchAgainAt = frame + kSearchPause;
        if (plan.action >= 0) {
            _path = std::move(plan.actions);
            _pathNext = 1;
            _pathTarget = target;
        } else {
            plan = _planner->Escape(at, frame, steps, 24);
        }
        action = plan.action < 0 ? 0 : plan.action;
        if (plan.action < 0 && _verbose) {
            std::fprintf(stderr, "  frame %llu: no safe step from %s\n",
                         static_cast<unsigned long long>(frame), Where(p).c_str());
        }
    }
    _expected = _lattice->Next(at, action);
    _keys.Change(Lattice::kDx[static_cast<size_t>(action)],
                 Lattice::kDy[static_cast<size_t>(action)], frame + 1, inputs);
}

Outcome Attempt::Run() {
    Outcome out;
    if (!PrepareTargets(out.why)) return out;
    GameSession session(Setup(_info.level, _info.seed));
    std::vector<ReplayEvent> inputs;
    bool started = false;
    uint64_t nextDecision = 0;
    uint64_t playFrames = 0;
    while (session.frame() < FrameCap()) {
        const auto scripted = InputsOf(_info.script, session.frame() + 1);
        inputs.insert(inputs.end(), scripted.begin(), scripted.end());
        session.Step(inputs);
        out.events.insert(out.events.end(), inputs.begin(), inputs.end());
        inputs.clear();
        const uint64_t frame = session.frame();
        if (VelPlugins::ResultPopupBase::shownCount() > 0) {
            GamePlayManager* gm = GamePlayManager::Instance();
            out.won = gm && gm->gameStatus == GameStatus::Win;
            out.frames = frame;
            if (!out.won) out.why = "the level was lost at frame " + std::to_string(frame);
            return out;
        }
        Hero* hero = GameSession::hero();
        if (hero && hero->isDie) {
            auto caught = Trace::Find("caught");
            std::string by = caught.empty() ? "?" : caught.back().value("by", "?");
            out.why = "caught by " + by + " at frame " + std::to_string(frame) + ", hero at " +
                      Where(HeroPosition());
            return out;
        }
        if (!GameSession::playing()) continue;
        if (!_info.danger.Matches(frame)) {
            out.why = "the guards left the forecast at frame " + std::to_string(frame) +
                      " (do they react to the hero now? the bot assumes not)";
            return out;
        }
        const Vec2 here = HeroPosition();
        if (playFrames++ % GhostPath::kEvery == 0) out.path.push_back(here);
        const auto& samples = _info.danger.At(frame);
        for (size_t i = 0; i < samples.size(); ++i) {
            if (!samples[i].active) continue;
            float gap =
                DistanceTo(_info.danger.shapes()[i], samples[i], here) - HeroShape::colliderRadius;
            if (gap < out.closest) {
                out.closest = gap;
                out.closestTo = _info.danger.shapes()[i].name;
            }
        }
        if (started && _keys.horizontal == 0 && _keys.vertical == 0) {
            ++out.stillFrames;
            out.longestStill = std::max(out.longestStill, ++out.stillRun);
        } else {
            out.stillRun = 0;
        }
        if (!started) {
            started = true;
            _coins.assign(_taken.size(), nullptr);
            for (Coin* coin : LiveCoins()) {
                engine::Vec3 c = coin->transform().localPosition();
                const auto& records = _info.mapConfig.spawnCoinConfigs;
                for (size_t i = 0; i < records.size(); ++i) {
                    if (std::fabs(records[i].coinPos.x - c.x) < 0.01f &&
                        std::fabs(records[i].coinPos.y - c.y) < 0.01f && !_coins[i]) {
                        _coins[i] = coin;
                        break;
                    }
                }
            }
        }
        if (frame >= nextDecision) {
            Decide(frame, inputs);
            nextDecision = frame + static_cast<uint64_t>(_strategy.framesPerStep);
        }
    }
    out.why = "no result after " + std::to_string(session.frame()) + " frames";
    return out;
}

struct Check {
    bool won = false;
    std::string why;
    int64_t winFrame = 0;
    int64_t winMs = 0;
    int coins = 0;
    std::vector<std::string> trace;
};

// Plays the written file back the way the tests do and reads the trace.
Check Verify(const std::filesystem::path& file) {
    Check check;
    auto replay = LoadReplayFile(file);
    if (!replay) {
        check.why = replay.Error();
        return check;
    }
    auto dir = std::filesystem::temp_directory_path() /
               ("nightshift-replaybot-check-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> lines = RunReplay(*replay, {dir});
    check.trace = lines;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::string lastPopup;
    bool caught = false;
    for (const std::string& line : lines) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        std::string event = j.value("event", "");
        if (event == "caught") caught = true;
        if (event == "coin") ++check.coins;
        if (event == "popup") {
            lastPopup = j.value("popup", "");
            if (lastPopup == "win" && !check.winFrame) {
                check.winFrame = j.value("frame", int64_t{0});
                check.winMs = j.value("time_ms", int64_t{0});
            }
        }
    }
    check.won = lastPopup == "win" && !caught;
    if (!check.won)
        check.why =
            caught ? "the playback was caught" : "the playback's last popup is '" + lastPopup + "'";
    return check;
}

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
        bool done = false;
        std::string lastWhy;
        for (uint64_t seed : kSeeds) {
            LevelInfo info;
            info.level = level;
            info.seed = seed;
            info.skill = skill;
            if (!Survey(info, lastWhy)) break;
            for (const Strategy& strategy : kStrategies) {
                Outcome outcome = Attempt(info, strategy, verbose).Run();
                if (!outcome.won) {
                    lastWhy = outcome.why;
                    std::fprintf(stderr, "level %d (seed %llu, %s): %s\n", shown,
                                 static_cast<unsigned long long>(seed), strategy.name,
                                 outcome.why.c_str());
                    continue;
                }
                Replay replay = Setup(level, seed);
                replay.events = std::move(outcome.events);
                std::filesystem::path file = std::filesystem::path(outDir) /
                                             (skill ? std::string(skill->name()) + ".json"
                                                    : "level" + std::to_string(level) + ".json");
                std::filesystem::path draft = file;
                draft += ".new";
                {
                    std::ofstream f(draft, std::ios::binary);
                    f << ReplayToJson(replay);
                }
                // Only a file that plays back to the win replaces the committed one.
                Check check = Verify(draft);
                if (check.won && skill && !SkillUse::Used(check.trace, skill->name())) {
                    check.won = false;
                    check.why = std::string("the playback never used the ") + skill->name();
                }
                if (!check.won) {
                    std::filesystem::remove(draft);
                    lastWhy = "the written replay does not win: " + check.why;
                    std::fprintf(stderr, "level %d (%s): %s\n", shown, strategy.name,
                                 lastWhy.c_str());
                    continue;
                }
                std::filesystem::rename(draft, file);
                if (!hints.empty() && !skill) {  // a hint is the way of the golden replay
                    std::filesystem::create_directories(hints);
                    std::ofstream(
                        std::filesystem::path(hints) / ("level" + std::to_string(level) + ".json"),
                        std::ios::binary)
                        << GhostPathToJson(outcome.path);
                }
                char closest[96] = "no danger met";
                if (!outcome.closestTo.empty()) {
                    std::snprintf(closest, sizeof closest, "closest to a danger %.2f units (%s)",
                                  static_cast<double>(outcome.closest), outcome.closestTo.c_str());
                }
                std::printf(
                    "level %d: won with %s (seed %llu): %lld frames, %.2f s of game time, %d "
                    "coins, "
                    "%zu key events, %.2f s standing still, %s -> %s\n",
                    shown, strategy.name, static_cast<unsigned long long>(seed),
                    static_cast<long long>(check.winFrame),
                    static_cast<double>(check.winMs) / 1000.0, check.coins, replay.events.size(),
                    static_cast<double>(outcome.stillFrames) * kFrameTime, closest,
                    file.string().c_str());
                std::fflush(stdout);
                Difficulty d;
                d.level = shown;
                d.title = static_cast<size_t>(level) < titles.size()
                              ? titles[static_cast<size_t>(level)]
                              : std::string();
                d.seconds = static_cast<double>(check.winMs) / 1000.0;
                d.closest = outcome.closestTo.empty() ? -1.0 : outcome.closest;
                d.closestTo = outcome.closestTo;
                d.longestWait = static_cast<double>(outcome.longestStill) * kFrameTime;
                figures.push_back(d);
                done = true;
                break;
            }
            if (done) break;
        }
        if (!done) {
            std::printf("level %d: NOT WON (%s)\n", shown, lastWhy.c_str());
            ++failures;
        }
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
