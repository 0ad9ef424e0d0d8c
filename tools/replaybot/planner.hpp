#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "danger.hpp"
#include "engine/assets/picture.hpp"
#include "engine/core/math.hpp"

// The hero's reachable positions as a lattice anchored at its start: neighbours are one step
// apart, a step being `framesPerStep` frames of walking along one axis (or both, held
// together). A step counts as walkable only where the game's own movement test lets every one
// of its frames through: the hero's probes for that direction, on the map picture, with the
// map's pixel arithmetic.
class Lattice {
public:
    // 0 waits; 1-8 walk: right, left, up, down, then the four diagonals.
    static constexpr int kActions = 9;
    static constexpr std::array<int, kActions> kDx{0, 1, -1, 0, 0, 1, -1, 1, -1};
    static constexpr std::array<int, kActions> kDy{0, 0, 0, 1, -1, 1, 1, -1, -1};
    static constexpr int kUnreachable = std::numeric_limits<int>::max();

    Lattice(const engine::Picture& picture, engine::Vec2 origin, int framesPerStep,
            float frameWalk);

    int size() const { return _cols * _rows; }
    int framesPerStep() const { return _framesPerStep; }
    // The node nearest to `p` (-1 off the map).
    int Nearest(engine::Vec2 p) const;
    engine::Vec2 Position(int node) const;
    // Where `action` takes the hero from `node` (-1 when a wall stops it on the way).
    int Next(int node, int action) const {
        return _next[static_cast<size_t>(node * kActions + action)];
    }
    // Nodes within `radius` of `p`.
    std::vector<int> Within(engine::Vec2 p, float radius) const;
    // Fewest steps from each node to any of `goals`, walls considered, dangers not.
    std::vector<int> StepsTo(const std::vector<int>& goals) const;

private:
    bool Walkable(engine::Vec2 from, int dx, int dy) const;

    const engine::Picture& _picture;
    engine::Vec2 _origin;
    int _framesPerStep;
    float _frameWalk;
    float _step;
    int _i0 = 0;  // lattice index of column 0 relative to the origin
    int _j0 = 0;
    int _cols = 0;
    int _rows = 0;
    std::vector<int> _next;
    std::vector<std::vector<int>> _incoming;
};

struct PlanLimits {
    float heroRadius = 0.4f;  // the hero's trigger radius plus a safety margin
    int maxSteps = 1500;      // how far ahead a plan may reach
    size_t maxExpansions = 150000;
    int horizon = 40;  // steps nearer the goal that one search must get (see Toward)
};

// Plans in space and time: which action to take now so as to reach a goal as early as
// possible without touching any danger on the way, the dangers' movement taken from the
// timeline (frame `now` is the last one run; the first step of the plan covers the frames
// after it).
class Planner {
public:
    Planner(const Lattice& lattice, const DangerTimeline& danger, PlanLimits limits);

    struct Plan {
        int action = -1;  // -1: no safe way to a goal was found
        int steps = 0;    // steps to the goal (or to the end of the escape)
        // Every action of the way found, the first one being `action`. The forecast is exact,
        // so a way found stays safe for as long as the hero keeps to it.
        std::vector<int> actions;
    };
    // The fastest safe way from `start` to a node where `stepsToGoal` is 0.
    Plan Toward(int start, uint64_t now, const std::vector<int>& stepsToGoal) const;
    // No way to the goal: the safe walk of `depth` steps that ends nearest to it (shorter when
    // nothing survives that long).
    Plan Escape(int start, uint64_t now, const std::vector<int>& stepsToGoal, int depth) const;
    // Whether the step `action` from `node`, taken `t` steps after `now`, stays clear.
    bool Safe(int node, int action, int t, uint64_t now) const;

private:
    // Safe, remembered: a play asks the same steps again and again (each search starts a few
    // frames after the last, and a way that stays shut is searched every half second), and the
    // answer depends on nothing but the node, the action and the frame the step starts on.
    bool SafeRemembered(int node, int action, int t, uint64_t now) const;

    const Lattice& _lattice;
    const DangerTimeline& _danger;
    PlanLimits _limits;

    // What the searches reuse from one to the next, so that a warm search allocates nothing.
    struct Entry {
        int node;
        int t;
        int parent;
        int action;
    };
    mutable std::vector<Entry> _entries;
    // The open states by their estimate (steps so far plus steps still to go, which never
    // falls as a search goes on), each a heap of (steps so far, highest first; then the order
    // they were found in), packed in one number: the lowest number comes out first.
    mutable std::vector<std::vector<uint64_t>> _open;
    mutable size_t _openUsed = 0;  // buckets up to this one may hold states of the last search
    // The states (node, steps from now) a search has reached: one bit per node, a row of bits
    // per step; the rows up to `_seenRows` are in use and cleared before the next search.
    size_t _rowWords = 0;
    mutable std::vector<uint64_t> _seen;
    mutable size_t _seenRows = 0;
    // Safe's answers, two bits per node and action (known, safe), for the steps that start
    // after frame `_memoTag[slot]`; a step after frame f has slot (f / k) % (maxSteps + 1).
    size_t _memoWords = 0;
    mutable std::vector<std::vector<uint64_t>> _memo;
    mutable std::vector<uint64_t> _memoTag;
};

// The order to take the coins in: start, every coin, then the key, shortest in total by the
// walking distances given (exact for up to 16 coins, nearest-first beyond).
// `fromStart[i]`: steps from the start to coin i; `between[i][j]`: from coin i to coin j;
// `toKey[i]`: from coin i to the key.
std::vector<int> CoinOrder(const std::vector<int>& fromStart,
                           const std::vector<std::vector<int>>& between,
                           const std::vector<int>& toKey);
