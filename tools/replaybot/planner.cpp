/*
 * Finds the hero's next key press by searching positions and time together. Lattice works out once
 * which steps the walls allow, and its StepsTo floods back from the goals to give each node a
 * distance that ignores dangers. Planner takes those distances as its estimate and checks steps
 * frame by frame against the danger timeline: Toward looks for the quickest way nearer to the
 * goal, Escape for a way to stay unhurt. Both are const yet write to shared scratch buffers and a
 * memo of checked steps, so one Planner must not run two searches at once. CoinOrder stands apart
 * and orders the coins from tables of step counts.
 */
#include "planner.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <tuple>

#include "game/hero/hero_shape.hpp"
#include "game/world/store_house.hpp"

using engine::Vec2;

namespace {

// The left, bottom, right and top edges of the map, in units.
constexpr float kLeft = -4.5f;
constexpr float kRight = 4.5f;
constexpr float kBottom = -8.0f;
constexpr float kTop = 8.0f;

// The hero's real position is a sum of per-frame steps and differs from a node's in the last
// bits; a probe on a pixel edge would then fall either way. A step is only taken as walkable
// when it stays so a hair to each side.
constexpr float kEdgeSlack = 0.003f;

template <size_t N>
bool ProbesClear(const engine::Picture& picture, const std::array<HeroProbe, N>& probes, Vec2 at) {
    // Each probe is read at nine points, and a single near-black pixel among them blocks the step.
    for (const HeroProbe& probe : probes) {
        for (float sx : {-kEdgeSlack, 0.0f, kEdgeSlack}) {
            for (float sy : {-kEdgeSlack, 0.0f, kEdgeSlack}) {
                int column = 0;
                int row = 0;
                StoreHouse::PixelOf(picture, at.x + sx + probe.x, at.y + sy + probe.y, column, row);
                engine::Color c = picture.GetPixel(column, row);
                if (c.r < 0.01f && c.g < 0.01f && c.b < 0.01f) return false;
            }
        }
    }
    return true;
}

}  // namespace

Lattice::Lattice(const engine::Picture& picture, Vec2 origin, int framesPerStep, float frameWalk)
    : _picture(picture),
      _origin(origin),
      _framesPerStep(framesPerStep),
      _frameWalk(frameWalk),
      _step(static_cast<float>(framesPerStep) * frameWalk) {
    // Nodes sit at whole steps from the origin, and _i0 and _j0 are the first indices inside the
    // map. With origin x 0.2 and a step of 0.5, the left edge gives ceil(-9.4) = -9 and the right
    // edge floor(8.6) = 8, so there are 18 columns.
    _i0 = static_cast<int>(std::ceil((kLeft - origin.x) / _step));
    _j0 = static_cast<int>(std::ceil((kBottom - origin.y) / _step));
    _cols = static_cast<int>(std::floor((kRight - origin.x) / _step)) - _i0 + 1;
    _rows = static_cast<int>(std::floor((kTop - origin.y) / _step)) - _j0 + 1;
    // One flat table, indexed by node * kActions + action; -1 stays where a step leaves the map or
    // meets a wall.
    _next.assign(static_cast<size_t>(size() * kActions), -1);
    _incoming.assign(static_cast<size_t>(size()), {});
    for (int node = 0; node < size(); ++node) {
        const int c = node % _cols;
        const int r = node / _cols;
        const Vec2 from = Position(node);
        for (int a = 0; a < kActions; ++a) {
            const int nc = c + kDx[static_cast<size_t>(a)];
            const int nr = r + kDy[static_cast<size_t>(a)];
            if (nc < 0 || nr < 0 || nc >= _cols || nr >= _rows) continue;
            // Action 0 skips the wall test and is also left out of _incoming, so StepsTo counts
            // only steps that passed Walkable.
            if (a != 0 && !Walkable(from, kDx[static_cast<size_t>(a)], kDy[static_cast<size_t>(a)]))
                continue;
            const int to = nr * _cols + nc;
            _next[static_cast<size_t>(node * kActions + a)] = to;
            // Kept as reverse links because walkability depends on direction: each direction has
            // its own probes, so a step may be open one way and shut the other.
            if (a != 0) _incoming[static_cast<size_t>(to)].push_back(node);
        }
    }
}

Vec2 Lattice::Position(int node) const {
    const int c = node % _cols;
    const int r = node / _cols;
    return {_origin.x + static_cast<float>(c + _i0) * _step,
            _origin.y + static_cast<float>(r + _j0) * _step};
}

// Rounds to the closest node on each axis, so the answer can be half a step off, and it may be a
// node the walls enclose. Outside the lattice it is -1, which Toward and Escape accept as a start.
int Lattice::Nearest(Vec2 p) const {
    const int c = static_cast<int>(std::lround((p.x - _origin.x) / _step)) - _i0;
    const int r = static_cast<int>(std::lround((p.y - _origin.y) / _step)) - _j0;
    if (c < 0 || r < 0 || c >= _cols || r >= _rows) return -1;
    return r * _cols + c;
}

std::vector<int> Lattice::Within(Vec2 p, float radius) const {
    std::vector<int> out;
    for (int node = 0; node < size(); ++node) {
        if ((Position(node) - p).Length() <= radius) out.push_back(node);
    }
    return out;
}

// One step the way the hero walks it, frame by frame: the horizontal move first, then the
// vertical one, each only where the probes of its direction are clear.
bool Lattice::Walkable(Vec2 from, int dx, int dy) const {
    Vec2 p = from;
    for (int f = 0; f < _framesPerStep; ++f) {
        // Probes are read before each frame's move, and the vertical ones after p.x has changed. A
        // diagonal can therefore fail where both of its straight steps pass.
        if (dx > 0 && !ProbesClear(_picture, HeroShape::gobRights, p)) return false;
        if (dx < 0 && !ProbesClear(_picture, HeroShape::gobLefts, p)) return false;
        p.x += static_cast<float>(dx) * _frameWalk;
        if (dy < 0 && !ProbesClear(_picture, HeroShape::gobDowns, p)) return false;
        if (dy > 0 && !ProbesClear(_picture, HeroShape::gobTops, p)) return false;
        p.y += static_cast<float>(dy) * _frameWalk;
    }
    return true;
}

// Breadth-first from all goals at once, against the direction of walking, so each node gets its
// fewest steps to the nearest goal. With no goals every node stays kUnreachable.
std::vector<int> Lattice::StepsTo(const std::vector<int>& goals) const {
    std::vector<int> steps(static_cast<size_t>(size()), kUnreachable);
    std::deque<int> open;
    for (int g : goals) {
        // A goal listed twice is queued once.
        if (steps[static_cast<size_t>(g)] == 0) continue;
        steps[static_cast<size_t>(g)] = 0;
        open.push_back(g);
    }
    while (!open.empty()) {
        const int node = open.front();
        open.pop_front();
        for (int from : _incoming[static_cast<size_t>(node)]) {
            if (steps[static_cast<size_t>(from)] != kUnreachable) continue;
            steps[static_cast<size_t>(from)] = steps[static_cast<size_t>(node)] + 1;
            open.push_back(from);
        }
    }
    return steps;
}

Planner::Planner(const Lattice& lattice, const DangerTimeline& danger, PlanLimits limits)
    : _lattice(lattice), _danger(danger), _limits(limits) {
    const size_t n = static_cast<size_t>(_lattice.size());
    // One bit per node, rounded up to whole words: 100 nodes need 2. The memo has one bit per node
    // and action.
    _rowWords = (n + 63) / 64;
    _memoWords = (n * Lattice::kActions + 63) / 64;
    // A search looks at most maxSteps steps ahead, so that many slots never collide in one.
    const size_t slots = static_cast<size_t>(std::max(1, _limits.maxSteps)) + 1;
    _memo.resize(slots);
    // The largest value marks a slot as unused, as no real frame number gets that high.
    _memoTag.assign(slots, std::numeric_limits<uint64_t>::max());
}

bool Planner::Safe(int node, int action, int t, uint64_t now) const {
    const int to = _lattice.Next(node, action);
    if (to < 0) return false;
    const Vec2 p0 = _lattice.Position(node);
    const Vec2 p1 = _lattice.Position(to);
    const int k = _lattice.framesPerStep();
    // Starts at 1 because the frame before belongs to the previous step. With 4 frames per step,
    // now = 100 and t = 2, the frames checked are 109 to 112.
    for (int f = 1; f <= k; ++f) {
        const float s = static_cast<float>(f) / static_cast<float>(k);
        const Vec2 p = p0 + (p1 - p0) * s;
        const uint64_t frame =
            now + static_cast<uint64_t>(t) * static_cast<uint64_t>(k) + static_cast<uint64_t>(f);
        if (_danger.Hits(frame, p, _limits.heroRadius)) return false;
    }
    return true;
}

bool Planner::SafeRemembered(int node, int action, int t, uint64_t now) const {
    if (_lattice.Next(node, action) < 0) return false;
    const auto k = static_cast<uint64_t>(_lattice.framesPerStep());
    // The step is known by the frame it starts after; the steps of one search start k frames
    // apart, so they fall in different slots.
    const uint64_t tag = now + static_cast<uint64_t>(t) * k;
    const size_t slot = static_cast<size_t>((tag / k) % _memo.size());
    std::vector<uint64_t>& bits = _memo[slot];
    // A slot holding another frame is wiped before use, so a reused slot is never misread. Answers
    // also survive into later searches that start a step on the same frame, which holds only while
    // the timeline's entry for that frame stays unchanged.
    if (_memoTag[slot] != tag) {
        bits.assign(2 * _memoWords, 0);
        _memoTag[slot] = tag;
    }
    const size_t i = static_cast<size_t>(node) * Lattice::kActions + static_cast<size_t>(action);
    const uint64_t mask = uint64_t{1} << (i % 64);
    // The first half of the slot says whether a step was checked, the second half what the check
    // found; without the first, unchecked would look like unsafe.
    uint64_t& known = bits[i / 64];
    uint64_t& safe = bits[_memoWords + i / 64];
    if (known & mask) return (safe & mask) != 0;
    const bool answer = Safe(node, action, t, now);
    known |= mask;
    if (answer) safe |= mask;
    return answer;
}

Planner::Plan Planner::Toward(int start, uint64_t now, const std::vector<int>& stepsToGoal) const {
    // A start off the lattice or walled off from the goal returns a default Plan without
    // searching.
    if (start < 0 || stepsToGoal[static_cast<size_t>(start)] == Lattice::kUnreachable) return {};
    if (stepsToGoal[static_cast<size_t>(start)] == 0) return {0, 0, {}};
    // A far goal is approached a stretch at a time: any node `horizon` steps nearer to it (by
    // the walls alone) ends this search. The search in space and time then stays small however
    // long the walk, and the next stretch is searched when this one is walked.
    const int from = stepsToGoal[static_cast<size_t>(start)];
    // With a horizon of 30 and a goal 100 steps away, reach is 70: any node at 70 or fewer ends
    // the search, and the start's estimate is 30.
    const int reach = from > _limits.horizon ? from - _limits.horizon : 0;
    auto estimate = [&](int node) {
        return std::max(0, stepsToGoal[static_cast<size_t>(node)] - reach);
    };
    // Clears just the rows the last search touched. There is a row per time step, since the same
    // node at a later time is a different state: waiting there may let a danger pass.
    std::fill(_seen.begin(), _seen.begin() + static_cast<std::ptrdiff_t>(_seenRows * _rowWords), 0);
    _seenRows = 0;
    auto mark = [&](int t, int node) {
        const auto row = static_cast<size_t>(t);
        if (row >= _seenRows) {
            _seenRows = row + 1;
            if (_seen.size() < _seenRows * _rowWords) _seen.resize(_seenRows * _rowWords, 0);
        }
        _seen[row * _rowWords + static_cast<size_t>(node) / 64] |=
            uint64_t{1} << (static_cast<size_t>(node) % 64);
    };
    auto seen = [&](int t, int node) {
        const auto row = static_cast<size_t>(t);
        return row < _seenRows && (_seen[row * _rowWords + static_cast<size_t>(node) / 64] &
                                   (uint64_t{1} << (static_cast<size_t>(node) % 64))) != 0;
    };
    // Lowest estimate first; among equals the one further along in time, then the one found
    // first. The buckets by estimate are visited in rising order, since no state found is
    // estimated lower than the one it was found from.
    const auto later = std::greater<uint64_t>();
    for (size_t b = 0; b < _openUsed && b < _open.size(); ++b) _open[b].clear();
    _openUsed = 0;
    size_t open = 0;
    size_t lowest = std::numeric_limits<size_t>::max();
    auto push = [&](int estimated, int t, size_t entry) {
        const auto b = static_cast<size_t>(estimated);
        if (b >= _open.size()) _open.resize(b + 1);
        _openUsed = std::max(_openUsed, b + 1);
        lowest = std::min(lowest, b);
        std::vector<uint64_t>& bucket = _open[b];
        // The high half shrinks as t grows and the low half is the entry's index, so the smallest
        // number is the latest, then earliest found, state. With maxSteps 200, a state at t = 5
        // (195) comes out before one at t = 3 (197).
        bucket.push_back((static_cast<uint64_t>(_limits.maxSteps - t) << 32) | entry);
        std::push_heap(bucket.begin(), bucket.end(), later);
        ++open;
    };
    _entries.clear();
    _entries.push_back({start, 0, -1, 0});
    mark(0, start);
    push(estimate(start), 0, 0);
    size_t expanded = 0;
    // While open is above zero some bucket from lowest upward holds a state, so the scan for it
    // ends. Running out of expansions gives up just like running out of states.
    while (open > 0 && expanded < _limits.maxExpansions) {
        while (_open[lowest].empty()) ++lowest;
        std::vector<uint64_t>& bucket = _open[lowest];
        std::pop_heap(bucket.begin(), bucket.end(), later);
        const auto index = static_cast<int>(bucket.back() & 0xffffffffu);
        bucket.pop_back();
        --open;
        ++expanded;
        // A copy, because the push_back below can move _entries in memory.
        const Entry e = _entries[static_cast<size_t>(index)];
        // Tested when a state is taken out, not when it is found. The estimate never exceeds the
        // steps still needed, so the first one taken out here is the quickest.
        if (stepsToGoal[static_cast<size_t>(e.node)] <= reach) {
            Plan plan;
            plan.steps = e.t;
            for (int i = index; i != 0; i = _entries[static_cast<size_t>(i)].parent)
                plan.actions.push_back(_entries[static_cast<size_t>(i)].action);
            std::reverse(plan.actions.begin(), plan.actions.end());
            // With a horizon of at least 1 the start lies beyond reach, so the walk back collects
            // at least one action and front() is valid.
            plan.action = plan.actions.front();
            return plan;
        }
        // Stopping here keeps maxSteps - t in push from going below zero.
        if (e.t >= _limits.maxSteps) continue;
        for (int a = 0; a < Lattice::kActions; ++a) {
            const int to = _lattice.Next(e.node, a);
            if (to < 0 || stepsToGoal[static_cast<size_t>(to)] == Lattice::kUnreachable) continue;
            if (seen(e.t + 1, to)) continue;
            // An unsafe step leaves the state unmarked, so another way into that node at the same
            // time can still claim it.
            if (!SafeRemembered(e.node, a, e.t, now)) continue;
            mark(e.t + 1, to);
            _entries.push_back({to, e.t + 1, index, a});
            push(e.t + 1 + estimate(to), e.t + 1, _entries.size() - 1);
        }
    }
    return {};
}

// Grows layers of the nodes that can be reached unhurt after 1, 2, 3 steps and so on, then heads
// for the node of the last layer with the lowest distance to the goal.
Planner::Plan Planner::Escape(int start, uint64_t now, const std::vector<int>& stepsToGoal,
                              int depth) const {
    if (start < 0) return {};
    struct Entry {
        int node;
        int parent;  // index in the layer before
        int action;
    };
    std::vector<std::vector<Entry>> layers{{{start, -1, 0}}};
    std::vector<int> mark(static_cast<size_t>(_lattice.size()), -1);
    for (int t = 0; t < depth; ++t) {
        std::vector<Entry> next;
        const std::vector<Entry>& layer = layers.back();
        for (size_t i = 0; i < layer.size(); ++i) {
            for (int a = 0; a < Lattice::kActions; ++a) {
                const int to = _lattice.Next(layer[i].node, a);
                // Marks hold the layer's number, so they need no clearing between layers.
                if (to < 0 || mark[static_cast<size_t>(to)] == t + 1) continue;
                if (!SafeRemembered(layer[i].node, a, t, now)) continue;
                mark[static_cast<size_t>(to)] = t + 1;
                next.push_back({to, static_cast<int>(i), a});
            }
        }
        // When no safe step is left, the deepest layer reached so far still serves.
        if (next.empty()) break;
        layers.push_back(std::move(next));
    }
    // Not even the first step is safe, so there is no action to return.
    if (layers.size() < 2) return {};
    const std::vector<Entry>& last = layers.back();
    size_t best = 0;
    for (size_t i = 1; i < last.size(); ++i) {
        if (stepsToGoal[static_cast<size_t>(last[i].node)] <
            stepsToGoal[static_cast<size_t>(last[best].node)])
            best = i;
    }
    size_t layer = layers.size() - 1;
    size_t index = best;
    // Parents index the layer before, so the walk back stops at layer 1, whose action is the one
    // to take now.
    while (layer > 1) {
        index = static_cast<size_t>(layers[layer][index].parent);
        --layer;
    }
    return {layers[1][index].action, static_cast<int>(layers.size() - 1), {}};
}

std::vector<int> CoinOrder(const std::vector<int>& fromStart,
                           const std::vector<std::vector<int>>& between,
                           const std::vector<int>& toKey) {
    const size_t n = fromStart.size();
    auto cost = [](int steps) {
        // An unreachable leg costs 2^30: dear enough to be avoided, yet finite, so an order still
        // comes out and the sums stay far from overflow.
        return steps == Lattice::kUnreachable ? int64_t{1} << 30 : int64_t{steps};
    };
    std::vector<int> order;
    if (n == 0) return order;
    // The exact table below doubles and more with each coin, about a million entries at 16. Beyond
    // that the nearest untaken coin is picked each time, and toKey plays no part.
    if (n > 16) {
        std::vector<bool> taken(n, false);
        int at = -1;
        for (size_t k = 0; k < n; ++k) {
            int best = -1;
            for (size_t j = 0; j < n; ++j) {
                if (taken[j]) continue;
                int64_t c = at < 0 ? cost(fromStart[j]) : cost(between[static_cast<size_t>(at)][j]);
                if (best < 0 ||
                    c < (at < 0
                             ? cost(fromStart[static_cast<size_t>(best)])
                             : cost(between[static_cast<size_t>(at)][static_cast<size_t>(best)]))) {
                    best = static_cast<int>(j);
                }
            }
            taken[static_cast<size_t>(best)] = true;
            order.push_back(best);
            at = best;
        }
        return order;
    }
    const size_t full = (size_t{1} << n) - 1;
    const int64_t inf = std::numeric_limits<int64_t>::max() / 4;
    // best[mask * n + i] is the shortest walk that takes the coins in mask and ends at coin i.
    // With 3 coins, taking 0 and 2 and ending at 2 is mask 5, index 17.
    std::vector<int64_t> best((full + 1) * n, inf);
    std::vector<int> from((full + 1) * n, -1);
    for (size_t i = 0; i < n; ++i) best[(size_t{1} << i) * n + i] = cost(fromStart[i]);
    // Adding a coin makes the mask larger, so rising order means each entry is final before it is
    // built on.
    for (size_t mask = 1; mask <= full; ++mask) {
        for (size_t i = 0; i < n; ++i) {
            const int64_t here = best[mask * n + i];
            if (!(mask & (size_t{1} << i)) || here >= inf) continue;
            for (size_t j = 0; j < n; ++j) {
                if (mask & (size_t{1} << j)) continue;
                const size_t to = (mask | (size_t{1} << j)) * n + j;
                const int64_t c = here + cost(between[i][j]);
                if (c < best[to]) {
                    best[to] = c;
                    from[to] = static_cast<int>(i);
                }
            }
        }
    }
    size_t last = 0;
    for (size_t i = 1; i < n; ++i) {
        // The leg to the key counts too. With fromStart {2, 5}, 4 steps between the coins and
        // toKey {1, 6}, ending at coin 0 costs 5 + 4 + 1 = 10 and at coin 1 costs 12, so the order
        // is 1, 0.
        if (best[full * n + i] + cost(toKey[i]) < best[full * n + last] + cost(toKey[last]))
            last = i;
    }
    size_t mask = full;
    int at = static_cast<int>(last);
    while (at >= 0) {
        order.push_back(at);
        const int prev = from[mask * n + static_cast<size_t>(at)];
        // The coin leaves the mask after its predecessor is read, since from is indexed by the
        // mask that still includes it. A walk's first coin has -1 there, which ends the loop.
        mask &= ~(size_t{1} << static_cast<size_t>(at));
        at = prev;
    }
    std::reverse(order.begin(), order.end());
    return order;
}
