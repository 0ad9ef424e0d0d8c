// The bot's proof of a level: the still run that foretells the dangers, the planned plays,
// the playback that checks a win, and the search for the fewest skill uses.
#include "prover.hpp"

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/trace.hpp"
#include "danger.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/guards/security.hpp"
#include "game/hero/hero.hpp"
#include "game/hero/hero_shape.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/play/ghost_path.hpp"
#include "game/world/coin.hpp"
#include "game/world/store_house.hpp"
#include "planner.hpp"
#include "session.hpp"
#include "ui/popups/level_flow.hpp"
#include "ui/popups/result_popups.hpp"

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
    // A skill to use as play starts, on the first target of its list (the --skill replays).
    std::optional<SkillUse> skill;
    // Or the skill uses to make before the first step, in order (the search's plan).
    std::vector<StrikeUse> plan;
    // The inputs of the uses, with their frames (made by the survey), and the last of them.
    std::vector<ReplayEvent> script;
    uint64_t scriptEnd = 0;
    // The level's fans and guards by name, in the lists' order: the skills' targets.
    std::vector<std::string> fans;
    std::vector<std::string> guards;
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
    std::vector<Vec2> path;     // the hero's place every GhostPath::kEvery frames of play
    uint64_t stillRun = 0;
    // Per danger (the timeline's order), the closest the hero came to it: the ones a failed
    // play kept running into are the first the skill search tries to remove.
    std::vector<float> nearest;
    // A play that gave up for want of a way on, and where the hero stood then.
    bool stuck = false;
    Vec2 stuckAt;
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

Security* NamedTarget(SkillUse::Kind kind, const std::string& name) {
    GamePlayManager* gm = GameSession::manager();
    if (!gm) return nullptr;
    for (Security* s : gm->SkillTargets(kind == SkillUse::Kind::Hammer ? Skill::hammer : Skill::burn)) {
        if (s->gameObject().name() == name) return s;
    }
    return nullptr;
}

// Where a finger strikes `target` while the skill is aimed, in pixels of the 1080 x 1920
// reference screen: a point above the HUD's strip within reach of it and of no target listed
// before it that still stands (the game strikes the first one in reach), clear of the HUD's
// buttons. Nothing when there is no such point. `slack` keeps the point that far inside the
// limits, for a target that still moves a little before the aim.
std::optional<Vec2> AimPoint(SkillUse::Kind kind, const Security* target, float slack) {
    GamePlayManager* gm = GameSession::manager();
    engine::Camera* camera = engine::Camera::main();
    if (!gm || !camera || !target || target->status() != EnemyStatus::Normal) return std::nullopt;
    if (auto* collider = target->GetComponent<engine::Collider>();
        !collider || !collider->isActiveAndEnabled()) {
        return std::nullopt;  // a ninja away between two segments
    }
    const auto& list = gm->SkillTargets(kind == SkillUse::Kind::Hammer ? Skill::hammer : Skill::burn);
    const engine::Vec3 t3 = target->transform().position();
    const Vec2 t{t3.x, t3.y};
    const Vec2 size = engine::Input::screenSize();
    constexpr float kPi = 3.14159265f;
    for (float r : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.2f}) {
        const int turns = r == 0.0f ? 1 : 24;
        for (int i = 0; i < turns; ++i) {
            const float a = static_cast<float>(i) * 2.0f * kPi / static_cast<float>(turns);
            // Straight up first: the HUD's strip is below.
            const Vec2 p{t.x + r * std::sin(a), t.y + r * std::cos(a)};
            if (p.y <= kAimLowestY + slack) continue;
            if ((p - t).Length() * (p - t).Length() >= kAimReachSquared - slack) continue;
            bool first = true;
            for (const Security* m : list) {
                if (m == target) break;
                if (m->status() != EnemyStatus::Normal) continue;
                const engine::Vec3 q = m->transform().position();
                const float dx = q.x - p.x;
                const float dy = q.y - p.y;
                if (dx * dx + dy * dy < kAimReachSquared + slack) first = false;
            }
            if (!first) continue;
            const Vec2 screen = camera->WorldToScreenPoint({p.x, p.y, 0.0f}, size);
            const Vec2 ref{screen.x * 1080.0f / size.x, screen.y * 1920.0f / size.y};
            // Clear of the top bar (coins, clock, pause) and the skill buttons at the sides.
            if (ref.x < 20.0f || ref.x > 1060.0f || ref.y < 150.0f || ref.y > 1900.0f) continue;
            if ((ref.x < 220.0f || ref.x > 860.0f) && ref.y > 720.0f && ref.y < 960.0f) continue;
            return ref;
        }
    }
    return std::nullopt;
}

// Makes the inputs of a plan of skill uses during the still run, frame by frame: at the first
// moment of play at which the next target is within a finger's reach, the skill's key; once
// aiming, the held pointer over the target; once play resumes, the next use.
class PlanScript {
public:
    PlanScript(const std::vector<StrikeUse>& plan, std::vector<ReplayEvent>& script)
        : _plan(plan), _script(script) {}

    // After frame `frame`; false (with the reason) when the plan cannot go on.
    bool After(uint64_t frame, std::string& why) {
        if (_next >= _plan.size()) return true;
        GamePlayManager* gm = GameSession::manager();
        const StrikeUse& use = _plan[_next];
        Security* target = NamedTarget(use.kind, use.target);
        if (!target) {
            why = "there is no " + use.Describe();
            return false;
        }
        switch (_stage) {
            case Stage::Waiting:
                if (!GameSession::playing() || frame < _readyAt) return true;
                if (!AimPoint(use.kind, target, 0.15f)) {
                    if (frame - _readyAt > kLongestWait) {
                        why = use.Describe() + " never came within a finger's reach";
                        return false;
                    }
                    return true;
                }
                Key(frame + 1, ReplayEvent::Kind::Press, use.kind);
                Key(frame + 2, ReplayEvent::Kind::Release, use.kind);
                _stage = Stage::Starting;
                _since = frame;
                return true;
            case Stage::Starting:
                if (gm->gameStatus == GameStatus::StopBySkill && gm->skillCurrent != Skill::none) {
                    auto aim = AimPoint(use.kind, target, 0.0f);
                    if (!aim) {
                        why = use.Describe() + " moved out of reach as the skill started";
                        return false;
                    }
                    Pointer(frame + 1, ReplayEvent::Kind::PointerDown, *aim);
                    Pointer(frame + 2, ReplayEvent::Kind::PointerUp, *aim);
                    _stage = Stage::Striking;
                    _since = frame;
                } else if (frame - _since > 10) {
                    why = std::string("the ") + (use.kind == SkillUse::Kind::Hammer ? "hammer" : "burn") +
                          " did not start (no free use left?)";
                    return false;
                }
                return true;
            case Stage::Striking:
                if (GameSession::playing()) {
                    ++_next;
                    _stage = Stage::Waiting;
                    _readyAt = frame + SkillUse::kDelay;
                } else if (frame - _since > 600) {
                    why = use.Describe() + " was not struck";
                    return false;
                }
                return true;
        }
        return true;
    }
    bool done() const { return _next >= _plan.size(); }

private:
    enum class Stage { Waiting, Starting, Striking };
    // The longest a use waits for its target to come within reach: 30 s.
    static constexpr uint64_t kLongestWait = 1800;

    void Key(uint64_t frame, ReplayEvent::Kind kind, SkillUse::Kind skill) {
        ReplayEvent e;
        e.frame = frame;
        e.kind = kind;
        e.key = skill == SkillUse::Kind::Hammer ? "hammer" : "burn";
        _script.push_back(e);
    }
    void Pointer(uint64_t frame, ReplayEvent::Kind kind, Vec2 at) {
        ReplayEvent e;
        e.frame = frame;
        e.kind = kind;
        e.position = at;
        _script.push_back(e);
    }

    const std::vector<StrikeUse>& _plan;
    std::vector<ReplayEvent>& _script;
    size_t _next = 0;
    Stage _stage = Stage::Waiting;
    uint64_t _readyAt = 0;
    uint64_t _since = 0;
};

// A still run: the hero never moves (no danger may come near its start), and the run records
// the level and every frame of its dangers until the clock runs out. The skill uses of the
// plan are made on the way, and their inputs written to the script.
bool Survey(LevelInfo& info, std::string& why) {
    GameSession session(Setup(info.level, info.seed));
    bool started = false;
    info.script.clear();
    PlanScript plan(info.plan, info.script);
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
            info.fans.clear();
            info.guards.clear();
            for (Security* s : gm->SkillTargets(Skill::hammer)) info.fans.push_back(s->gameObject().name());
            for (Security* s : gm->SkillTargets(Skill::burn)) info.guards.push_back(s->gameObject().name());
            if (info.skill) {
                info.script = info.skill->Script(session.frame());
                if (info.script.empty()) {
                    why = std::string("the level has no target for the ") + info.skill->name();
                    return false;
                }
            }
        }
        if (!plan.After(session.frame(), why)) return false;
        info.danger.Capture(session.frame());
        if (GameSession::hero()->isDie) {
            why = "the hero was caught standing at its start";
            return false;
        }
    }
    if (!started) {
        why = "the level never started";
        return false;
    }
    if (!plan.done()) {
        why = "the clock ran out before every skill use was made";
        return false;
    }
    for (const ReplayEvent& e : info.script) info.scriptEnd = std::max(info.scriptEnd, e.frame);
    return true;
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
    Attempt(const LevelInfo& info, const Strategy& strategy, bool verbose, uint64_t stuckFrames)
        : _info(info), _strategy(strategy), _verbose(verbose), _stuckFrames(stuckFrames) {}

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
    uint64_t _stuckFrames;  // a play that takes nothing for this long gives up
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
    // The nearest the hero has come to the target it heads for, and whether a decision came
    // nearer (or changed target) since the play last looked.
    int _bestTarget = -1;
    int _bestSteps = 0;
    bool _progressed = false;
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
    // Progress: a new target, or nearer the target than ever before.
    if (target != _bestTarget || steps[static_cast<size_t>(at)] < _bestSteps) {
        _bestTarget = target;
        _bestSteps = steps[static_cast<size_t>(at)];
        _progressed = true;
    }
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
    uint64_t lastProgress = 0;  // the last frame the hero came nearer its target (or play began)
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
        out.nearest.resize(samples.size(), 1e9f);
        for (size_t i = 0; i < samples.size(); ++i) {
            if (!samples[i].active) continue;
            float gap =
                DistanceTo(_info.danger.shapes()[i], samples[i], here) - HeroShape::colliderRadius;
            out.nearest[i] = std::min(out.nearest[i], gap);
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
            lastProgress = frame;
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
        // The hero stands still at its start until the skill uses of the plan are made.
        if (frame <= _info.scriptEnd) {
            lastProgress = frame;
            continue;
        }
        if (frame >= nextDecision) {
            Decide(frame, inputs);
            nextDecision = frame + static_cast<uint64_t>(_strategy.framesPerStep);
        }
        if (_progressed) {
            _progressed = false;
            lastProgress = frame;
        }
        if (frame - lastProgress > _stuckFrames) {
            out.stuck = true;
            out.stuckAt = here;
            out.why = "stuck: no nearer the next coin or the key for " +
                      std::to_string(_stuckFrames / 60) +
                      " s, the hero at " + Where(here) + " finds no safe way on";
            return out;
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

// Plays the replay back the way the tests do, from its written form, and reads the trace.
Check Verify(const Replay& written) {
    Check check;
    auto replay = ParseReplay(ReplayToJson(written));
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
    std::string lastEnd;
    bool caught = false;
    for (const std::string& line : lines) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        std::string event = j.value("event", "");
        if (event == "caught") caught = true;
        if (event == "coin") ++check.coins;
        if (event == "end_level") lastEnd = j.value("status", "");
        if (event == "popup") {
            lastPopup = j.value("popup", "");
            // The last level closes with the completion popup instead of the win popup.
            if ((lastPopup == "win" || lastPopup == "complete") && !check.winFrame) {
                check.winFrame = j.value("frame", int64_t{0});
                check.winMs = j.value("time_ms", int64_t{0});
            }
        }
    }
    check.won = (lastPopup == "win" || lastPopup == "complete") && lastEnd == "Win" && !caught;
    if (!check.won)
        check.why =
            caught ? "the playback was caught" : "the playback's last popup is '" + lastPopup + "'";
    return check;
}

const Strategy* kSkillStrategies[] = {&kStrategies[0], &kStrategies[1], &kStrategies[3]};

struct Attempted {
    bool surveyed = false;  // the still run went through (the level loads, its plan is made)
    bool won = false;
    std::string why;
    Outcome outcome;  // the first failed play, to rank the dangers the hero ran into
    bool haveFailure = false;
};

// Surveys `info` (with its plan) and plays it with each strategy given until one wins and its
// replay plays back to the win; fills `proof` on a win.
Attempted TryPlan(LevelInfo& info, const std::vector<const Strategy*>& strategies,
                  const ProveOptions& options, Proof& proof) {
    Attempted result;
    if (!Survey(info, result.why)) return result;
    result.surveyed = true;
    std::optional<Vec2> stuckAt;
    for (const Strategy* strategy : strategies) {
        const auto stuck = static_cast<uint64_t>(options.stuckSeconds / kFrameTime);
        Outcome outcome = Attempt(info, *strategy, options.verbose, stuck).Run();
        if (!outcome.won) {
            result.why = outcome.why;
            if (options.verbose) {
                std::fprintf(stderr, "level %d (seed %llu, %s%s): %s\n", info.level + 1,
                             static_cast<unsigned long long>(info.seed), strategy->name,
                             info.plan.empty() ? "" : ", with skills", outcome.why.c_str());
            }
            // Two plays stuck at the same place: the way on is shut there, whatever the
            // strategy (they differ in step and berth, not in where they can go).
            const bool shut = outcome.stuck && stuckAt && (outcome.stuckAt - *stuckAt).Length() < 1.0f;
            if (outcome.stuck && !stuckAt) stuckAt = outcome.stuckAt;
            if (!result.haveFailure) {
                result.outcome = std::move(outcome);
                result.haveFailure = true;
            }
            if (shut) break;
            continue;
        }
        Replay replay = Setup(info.level, info.seed);
        replay.events = std::move(outcome.events);
        Check check = Verify(replay);
        if (check.won && info.skill && !SkillUse::Used(check.trace, info.skill->name())) {
            check.won = false;
            check.why = std::string("the playback never used the ") + info.skill->name();
        }
        if (check.won && !info.plan.empty()) {
            const size_t strikes = static_cast<size_t>(std::count_if(
                check.trace.begin(), check.trace.end(), [](const std::string& line) {
                    return line.find("\"skill_strike\"") != std::string::npos;
                }));
            if (strikes != info.plan.size()) {
                check.won = false;
                check.why = "the playback struck " + std::to_string(strikes) + " targets, not " +
                            std::to_string(info.plan.size());
            }
        }
        if (!check.won) {
            result.why = "the written replay does not win: " + check.why;
            if (options.verbose) {
                std::fprintf(stderr, "level %d (%s): %s\n", info.level + 1, strategy->name,
                             result.why.c_str());
            }
            continue;
        }
        result.won = true;
        proof.won = true;
        proof.why.clear();
        proof.replay = std::move(replay);
        proof.strategy = strategy->name;
        proof.skills = info.plan;
        proof.winFrame = check.winFrame;
        proof.winMs = check.winMs;
        proof.coins = check.coins;
        proof.closest = outcome.closest;
        proof.closestTo = outcome.closestTo;
        proof.stillFrames = outcome.stillFrames;
        proof.longestStill = outcome.longestStill;
        proof.path = std::move(outcome.path);
        proof.trace = std::move(check.trace);
        return result;
    }
    return result;
}

}  // namespace

std::string StrikeUse::Describe() const {
    return std::string(kind == SkillUse::Kind::Hammer ? "the hammer on fan '" : "the burn on guard '") +
           target + "'";
}

std::vector<std::vector<int>> Picks(int n, int k) {
    std::vector<std::vector<int>> out;
    if (k <= 0 || k > n) return out;
    std::vector<int> pick(static_cast<size_t>(k));
    for (int i = 0; i < k; ++i) pick[static_cast<size_t>(i)] = i;
    while (true) {
        out.push_back(pick);
        int i = k - 1;
        while (i >= 0 && pick[static_cast<size_t>(i)] == n - k + i) --i;
        if (i < 0) break;
        ++pick[static_cast<size_t>(i)];
        for (int j = i + 1; j < k; ++j) pick[static_cast<size_t>(j)] = pick[static_cast<size_t>(j - 1)] + 1;
    }
    // The picks of the best-ranked candidates first: by the sum of their ranks, then in order.
    std::stable_sort(out.begin(), out.end(), [](const std::vector<int>& a, const std::vector<int>& b) {
        int sa = 0;
        int sb = 0;
        for (int x : a) sa += x;
        for (int x : b) sb += x;
        return sa < sb;
    });
    return out;
}

Proof ProveLevel(int level, const ProveOptions& options) {
    Proof proof;
    std::vector<const Strategy*> all;
    for (const Strategy& s : kStrategies) all.push_back(&s);

    // Without skills (or with the one forced skill), every strategy and seed.
    LevelInfo first;
    Outcome failure;
    bool haveFailure = false;
    for (uint64_t seed : kSeeds) {
        LevelInfo info;
        info.level = level;
        info.seed = seed;
        info.skill = options.forcedSkill;
        Attempted a = TryPlan(info, all, options, proof);
        if (a.won) return proof;
        proof.why = a.why;
        if (!a.surveyed) return proof;
        if (seed == kSeeds[0]) first = std::move(info);
        if (a.haveFailure && !haveFailure) {
            failure = std::move(a.outcome);
            haveFailure = true;
        }
        // The seed only turns the guards' faces: a play stuck for want of a way stays stuck.
        if (!options.everySeed || a.why.rfind("stuck", 0) == 0) break;
    }
    if (options.forcedSkill || options.maxSkills <= 0 || !haveFailure) return proof;

    // The candidates, those in the way of the failed play first: nearest to where it got
    // stuck (or, when it did not, nearest to the hero at all).
    struct Candidate {
        StrikeUse use;
        float rank = 1e9f;
    };
    auto blockers = [](const LevelInfo& info, const Outcome& failed) {
        std::vector<float> rank = failed.nearest;
        if (!failed.stuck || info.danger.empty()) return rank;
        rank.assign(info.danger.shapes().size(), 1e9f);
        for (uint64_t f = info.danger.firstFrame(); f <= info.danger.lastFrame(); f += 6) {
            const auto& samples = info.danger.At(f);
            for (size_t i = 0; i < samples.size() && i < rank.size(); ++i) {
                if (samples[i].active)
                    rank[i] = std::min(rank[i], (samples[i].position - failed.stuckAt).Length());
            }
        }
        return rank;
    };
    std::vector<Candidate> candidates;
    const auto& shapes = first.danger.shapes();
    auto rankIn = [&](const std::vector<float>& rank, const std::string& name) {
        for (size_t i = 0; i < shapes.size() && i < rank.size(); ++i) {
            if (shapes[i].name == name) return rank[i];
        }
        return 1e9f;
    };
    const std::vector<float> firstRank = blockers(first, failure);
    for (const std::string& fan : first.fans)
        candidates.push_back({{SkillUse::Kind::Hammer, fan}, rankIn(firstRank, fan)});
    for (const std::string& guard : first.guards)
        candidates.push_back({{SkillUse::Kind::Burn, guard}, rankIn(firstRank, guard)});
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
    const int n = static_cast<int>(candidates.size());
    const std::string withoutSkills = proof.why;
    std::string lastWhy;
    const std::vector<const Strategy*> some(std::begin(kSkillStrategies), std::end(kSkillStrategies));
    // For each single use that failed, the candidate most in the way of that play: a pair
    // of the two is the first tried among the pairs (a fan behind a fan, a guard behind it).
    std::vector<std::vector<int>> nextPicks;
    auto tryPlan = [&](const std::vector<int>& pick) -> bool {
        std::vector<StrikeUse> plan;
        int hammers = 0;
        for (int i : pick) {
            plan.push_back(candidates[static_cast<size_t>(i)].use);
            hammers += plan.back().kind == SkillUse::Kind::Hammer;
        }
        // A fresh player holds three free uses of each skill.
        const int k = static_cast<int>(pick.size());
        if (hammers > 3 || k - hammers > 3) return false;
        LevelInfo info;
        info.level = level;
        info.seed = kSeeds[0];
        info.plan = plan;
        Attempted a = TryPlan(info, some, options, proof);
        if (a.won) return true;
        std::string names;
        for (const StrikeUse& u : plan) names += (names.empty() ? "" : " and ") + u.Describe();
        lastWhy = "with " + names + ": " + a.why;
        if (options.verbose) std::fprintf(stderr, "level %d: %s\n", level + 1, lastWhy.c_str());
        if (a.haveFailure && a.surveyed) {
            const std::vector<float> rank = blockers(info, a.outcome);
            int best = -1;
            for (int j = 0; j < n; ++j) {
                if (std::find(pick.begin(), pick.end(), j) != pick.end()) continue;
                const float r = rankIn(rank, candidates[static_cast<size_t>(j)].use.target);
                if (best < 0 || r < rankIn(rank, candidates[static_cast<size_t>(best)].use.target))
                    best = j;
            }
            if (best >= 0) {
                std::vector<int> next = pick;
                next.push_back(best);
                std::sort(next.begin(), next.end());
                nextPicks.push_back(next);
            }
        }
        return false;
    };
    for (int k = 1; k <= options.maxSkills; ++k) {
        std::vector<std::vector<int>> order;
        for (const std::vector<int>& pick : nextPicks) {
            if (std::find(order.begin(), order.end(), pick) == order.end()) order.push_back(pick);
        }
        nextPicks.clear();
        for (const std::vector<int>& pick : Picks(n, k)) {
            if (std::find(order.begin(), order.end(), pick) == order.end()) order.push_back(pick);
        }
        for (const std::vector<int>& pick : order) {
            if (tryPlan(pick)) return proof;
        }
    }
    proof.why = "without skills: " + withoutSkills +
                (lastWhy.empty() ? std::string("; no skill has a target")
                                 : "; nor with up to " + std::to_string(options.maxSkills) +
                                       " skill uses (last tried " + lastWhy + ")");
    return proof;
}
