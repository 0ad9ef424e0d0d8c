/*
 * Judges a parsed level against its drawn map and collects the faults with their source lines.
 * CheckLevel builds a Checker, whose Run tests the border, the placed things and the threats, then
 * the walk from the hero start. CheckThreat leaves the circles of standing fans in staticFans_, so
 * it has to run before Reachability, which closes those circles in a Walk lattice and searches it
 * breadth first. IsMoveAvailble decides by pixel colour what is floor, both for single points and
 * for the lattice's moves. A bad hero start skips the search, which is anchored there.
 */
#include "checker.hpp"

#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>

namespace levelc {
namespace {

constexpr float kStep = HeroShape::speed / 60.0f;  // one frame of walking at 60 frames/s
constexpr float kHalfWidth = kPictureWidth / (2.0f * kPixelsPerUnit);
constexpr float kHalfHeight = kPictureHeight / (2.0f * kPixelsPerUnit);

std::string Coords(Vec2 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", p.x, p.y);
    return buf;
}

float Distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Projects p onto the line through a and b and clamps the fraction t to 0..1, so a point beyond an
// end is measured to that end. For a (0, 0), b (4, 0) and p (7, 4), t is 28 / 16 = 1.75, clamped
// to 1, and the distance to (4, 0) is 5. If a and b coincide, t stays 0 and nothing is divided.
float DistanceToLeg(Vec2 p, Vec2 a, Vec2 b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0f;
    t = std::fmax(0.0f, std::fmin(1.0f, t));
    return Distance(p, {a.x + t * dx, a.y + t * dy});
}

bool OnFloor(const Picture& pic, Vec2 p) {
    static constexpr HeroProbe kCentre[1] = {{0.0f, 0.0f}};
    return IsMoveAvailble(pic, kCentre, p);
}

// The comparisons are strict, so a point on the map's edge is outside, and so is one with a NaN
// coordinate.
bool InsideMap(Vec2 p) {
    return std::fabs(p.x) < kHalfWidth && std::fabs(p.y) < kHalfHeight;
}

std::string Describe(const Threat& t) {
    return t.kindWord + " '" + t.name + "'";
}

bool IsFan(int kind) {
    return kind == static_cast<int>(ThreatKind::FanCurved) ||
           kind == static_cast<int>(ThreatKind::FanStraight) ||
           kind == static_cast<int>(ThreatKind::FanSingle);
}

// What each kind reads from _params, by index.
std::vector<const char*> ParamNames(int kind) {
    switch (static_cast<ThreatKind>(kind)) {
        case ThreatKind::FanCurved:
        case ThreatKind::FanStraight:
            return {"scale", "spin"};
        // The two are swapped for this kind. CloseBlock in level_source.cpp lays the values out in
        // the same order and CheckThreat takes the scale from index 1, so the three have to change
        // together.
        case ThreatKind::FanSingle:
            return {"spin", "scale"};
        case ThreatKind::Ninja:
            return {"hide"};
        default:
            return {};
    }
}

// The legs a kind walks along: a closed loop from its start, or the ninja's segments.
std::vector<std::pair<const Placed*, const Placed*>> Legs(const Threat& t) {
    std::vector<std::pair<const Placed*, const Placed*>> legs;
    const auto& pts = t.points;
    if (t.kind == static_cast<int>(ThreatKind::Ninja)) {
        // Points pair up as (0, 1), (2, 3) and so on, with no leg between pairs. An odd last point
        // gets no leg; CheckThreat reports it.
        for (size_t i = 0; i + 1 < pts.size(); i += 2) legs.push_back({&pts[i], &pts[i + 1]});
    } else if (t.kind != static_cast<int>(ThreatKind::FanSingle) && !pts.empty()) {
        // A start S with points A, B, C gives S-A, A-B, B-C and C-A: the loop closes on the first
        // point, not on the start.
        if (t.hasStart) legs.push_back({&t.start, &pts[0]});
        for (size_t i = 0; i + 1 < pts.size(); ++i) legs.push_back({&pts[i], &pts[i + 1]});
        if (pts.size() > 1) legs.push_back({&pts.back(), &pts[0]});
    }
    return legs;
}

// The hero's walkable positions: a lattice one frame's step apart, anchored at the start,
// with the four moves the movement test allows from each node.
class Walk {
public:
    Walk(const Picture& pic, Vec2 start, const std::vector<std::pair<Vec2, float>>& blocked)
        : start_(start) {
        // Rounding inward keeps the lattice inside the picture. Index 0 is the start itself, so
        // i0_ and j0_ are zero or below for a start inside the map. Were kStep 0.0625 and
        // kHalfWidth 8, a start at x = 1 would give i0_ = -144, i1 = 112, 257 columns and the
        // start in column 144.
        i0_ = static_cast<int>(std::ceil((-kHalfWidth - start.x) / kStep));
        j0_ = static_cast<int>(std::ceil((-kHalfHeight - start.y) / kStep));
        const int i1 = static_cast<int>(std::floor((kHalfWidth - start.x) / kStep));
        const int j1 = static_cast<int>(std::floor((kHalfHeight - start.y) / kStep));
        nx_ = i1 - i0_ + 1;
        ny_ = j1 - j0_ + 1;
        moves_.assign(static_cast<size_t>(nx_) * ny_, 0);
        open_.assign(moves_.size(), 1);
        for (int j = 0; j < ny_; ++j) {
            for (int i = 0; i < nx_; ++i) {
                const Vec2 p = Pos(i, j);
                for (const auto& [c, r] : blocked) {
                    // Fan circles go into open_ because Distances tests them on entering a node,
                    // while moves_ tells how a node may be left.
                    if (Distance(p, c) < r) open_[Index(i, j)] = 0;
                }
                // Bits 1, 2, 4, 8 stand for right, left, up and down; the table in Distances has
                // to use the same ones.
                uint8_t m = 0;
                if (IsMoveAvailble(pic, HeroShape::gobRights, p)) m |= 1;
                if (IsMoveAvailble(pic, HeroShape::gobLefts, p)) m |= 2;
                if (IsMoveAvailble(pic, HeroShape::gobTops, p)) m |= 4;
                if (IsMoveAvailble(pic, HeroShape::gobDowns, p)) m |= 8;
                moves_[Index(i, j)] = m;
            }
        }
    }

    int StartNode() const { return Index(-i0_, -j0_); }

    // Steps from `from` to every node; -1 where it cannot go.
    std::vector<int> Distances(int from) const {
        std::vector<int> dist(moves_.size(), -1);
        std::deque<int> queue{from};
        dist[from] = 0;
        while (!queue.empty()) {
            const int n = queue.front();
            queue.pop_front();
            const int i = n % nx_, j = n / nx_;
            const uint8_t m = moves_[n];
            const int next[4][3] = {{1, i + 1, j}, {2, i - 1, j}, {4, i, j + 1}, {8, i, j - 1}};
            for (const auto& [bit, ni, nj] : next) {
                // The movement test knows nothing of the lattice's bounds. Without this check, i =
                // -1 would turn into the last node of the row below.
                if (!(m & bit) || ni < 0 || nj < 0 || ni >= nx_ || nj >= ny_) continue;
                const int k = Index(ni, nj);
                // Each move costs one step and the queue is first in, first out, so the first
                // visit to a node has its least distance.
                if (dist[k] >= 0 || !open_[k]) continue;
                dist[k] = dist[n] + 1;
                queue.push_back(k);
            }
        }
        return dist;
    }

    // The reached node closest (in steps) from which the hero touches `target`, or -1.
    int Touch(const std::vector<int>& dist, Vec2 target) const {
        const float reach = HeroShape::colliderRadius;
        // Only nodes in the square around the target can be in reach. Rounding down may start it a
        // node early, and the 2 added to the span makes up for that on the high side. The loops
        // then cut the square to the lattice.
        const int ia = static_cast<int>(std::floor((target.x - reach - start_.x) / kStep)) - i0_;
        const int ja = static_cast<int>(std::floor((target.y - reach - start_.y) / kStep)) - j0_;
        const int span = static_cast<int>(std::ceil(2.0f * reach / kStep)) + 2;
        int best = -1;
        for (int j = std::max(0, ja); j < std::min(ny_, ja + span); ++j) {
            for (int i = std::max(0, ia); i < std::min(nx_, ia + span); ++i) {
                const int k = Index(i, j);
                if (dist[k] < 0 || Distance(Pos(i, j), target) > reach) continue;
                if (best < 0 || dist[k] < dist[best]) best = k;
            }
        }
        return best;
    }

private:
    Vec2 Pos(int i, int j) const {
        return {start_.x + static_cast<float>(i + i0_) * kStep,
                start_.y + static_cast<float>(j + j0_) * kStep};
    }
    int Index(int i, int j) const { return j * nx_ + i; }

    Vec2 start_;
    int i0_ = 0, j0_ = 0, nx_ = 0, ny_ = 0;
    std::vector<uint8_t> moves_;
    std::vector<uint8_t> open_;
};

// Keeps references to the level and the picture, so both have to outlive it. Run moves errors_
// out, so an object serves for one Run.
class Checker {
public:
    Checker(const LevelSource& lv, const Picture& pic, CheckOptions options)
        : lv_(lv), pic_(pic), options_(options) {}

    Diagnostics Run(CheckReport* report) {
        Border();
        if (lv_.coins.empty()) Error(lv_.hero.line, "the level has no coins: the key never shows");
        // A misplaced coin or key is reported and the search still runs; only the hero's result
        // decides on it.
        const bool heroOk = Position(lv_.hero, "the hero start");
        Position(lv_.key, "the key");
        for (const Placed& c : lv_.coins) Position(c, c.label);
        for (const Threat& t : lv_.threats) CheckThreat(t);
        if (heroOk) Reachability(report);
        return std::move(errors_);
    }

private:
    void Error(int line, std::string message) {
        errors_.push_back({lv_.file, line, std::move(message)});
    }

    void Border() {
        // The loops below index a full grid, and the parser leaves cells empty when the map has
        // too few rows.
        if (lv_.cells.size() != static_cast<size_t>(kMapRows * kMapColumns)) return;
        for (int r = 0; r < kMapRows; ++r) {
            for (int c = 0; c < kMapColumns; ++c) {
                const bool edge = r == 0 || c == 0 || r == kMapRows - 1 || c == kMapColumns - 1;
                if (edge && !IsWallCell(lv_.CellAt(c, r))) {
                    Error(lv_.rowLines[r], "the map's outer edge must be wall, column " +
                                               std::to_string(c + 1) + " is open");
                    break;
                }
            }
        }
    }

    bool Position(const Placed& p, const std::string& what) {
        if (!InsideMap(p.pos)) {
            Error(p.line, what + " " + Coords(p.pos) + " lies outside the map");
            return false;
        }
        if (!OnFloor(pic_, p.pos)) {
            Error(p.line, what + " " + Coords(p.pos) + " lies in a wall");
            return false;
        }
        return true;
    }

    void CheckThreat(const Threat& t) {
        if (KindWord(t.kind).empty()) {
            Error(t.line, "unknown kind " + std::to_string(t.kind) + " of '" + t.name + "'");
            return;
        }
        const std::string who = Describe(t);
        bool placesOk = true;
        if (t.hasStart) {
            // &= has no short circuit, so Position runs and reports for each place even after one
            // has failed.
            placesOk &= Position(t.start, who + ": start " + t.start.label);
        } else if (t.kind != static_cast<int>(ThreatKind::Ninja)) {
            Error(t.line, who + " has no start position ('start' or 'at')");
            placesOk = false;
        }
        for (const Placed& p : t.points) {
            placesOk &= Position(p, who + ": route point " + p.label);
        }

        const auto names = ParamNames(t.kind);
        std::vector<float> values(names.size(), 0.0f);
        bool paramsOk = true;
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string at = "_params[" + std::to_string(i) + "] (" + names[i] + ")";
            if (i >= t.params.size() || t.paramLines[i] == 0) {
                Error(t.line, who + " needs " + at + ": it is missing");
                paramsOk = false;
            } else if (!IsPlainDecimal(t.params[i])) {
                Error(t.paramLines[i],
                      who + ": " + at + " '" + t.params[i] + "' is not a decimal number");
                paramsOk = false;
            } else {
                // Reached only by text that passed IsPlainDecimal; stof throws on text without a
                // number and would read '12abc' as 12.
                values[i] = std::stof(t.params[i]);
            }
        }

        const bool isNinja = t.kind == static_cast<int>(ThreatKind::Ninja);
        const bool travels = t.kind != static_cast<int>(ThreatKind::FanSingle) && !t.points.empty();
        // The negated test also refuses NaN, which the parser's from_chars accepts.
        if ((travels || isNinja) && !(t.speed > 0.0f)) {
            Error(t.speedLine ? t.speedLine : t.line, who + " needs a speed above 0");
        }
        if (isNinja) {
            if (t.points.size() < 2) {
                Error(t.line, who + " needs at least one whole segment (two route points)");
            } else if (t.points.size() % 2 != 0) {
                Error(t.points.back().line, who + ": route point " + t.points.back().label +
                                                " has no segment end (a ninja walks pairs)");
            }
            if (paramsOk && values[0] < 0.0f) {
                Error(t.paramLines[0], who + ": hide time cannot be negative");
            }
        }
        float reach = 0.0f;
        if (IsFan(t.kind) && paramsOk) {
            const float scale =
                t.kind == static_cast<int>(ThreatKind::FanSingle) ? values[1] : values[0];
            if (!(scale > 0.0f)) {
                Error(t.line, who + ": scale must be above 0");
                paramsOk = false;
            }
            reach = kFanReachAtScale1 * scale;
            if (t.blocksLine) {
                if (travels) {
                    Error(t.blocksLine, who + " travels: only a standing fan 'blocks' the way");
                } else if (t.hasStart && t.start.pos.y < kLowestBlockingFan) {
                    Error(t.blocksLine, who + " blocks the way below " +
                                            std::to_string(kLowestBlockingFan).substr(0, 4) +
                                            ", where no finger can aim the hammer at it");
                } else if (++blockingFans_ == kMostBlockingFans + 1) {
                    // The count grows in the condition, and the test for equality fires at the
                    // fourth such fan alone, so a fifth adds no second message. Fans that travel
                    // or stand too low took an earlier branch and are not counted.
                    Error(t.blocksLine, "more than " + std::to_string(kMostBlockingFans) +
                                            " fans block the way: a player has three free hammers");
                }
            }
            // A fan written with 'blocks' is left out, since the player is meant to break it; the
            // search then treats its floor as free.
            if (!travels && paramsOk && options_.standingFansBlock && !t.blocksLine) {
                staticFans_.push_back({t.start.pos, reach});
            }
        }
        // The legs and the distance below are computed from these positions, so one bad place ends
        // the check of this threat.
        if (!placesOk) return;

        for (const auto& [a, b] : Legs(t)) Leg(who, *a, *b);

        float nearest = std::numeric_limits<float>::max();
        if (t.hasStart) nearest = Distance(lv_.hero.pos, t.start.pos);
        for (const auto& [a, b] : Legs(t)) {
            nearest = std::fmin(nearest, DistanceToLeg(lv_.hero.pos, a->pos, b->pos));
        }
        // Danger extends from the path by the blades' reach: a fan of scale 1 passing 1.8 units
        // away leaves 1.8 - 0.5 = 1.3, which is under 1.5 and is reported. For guards and ninjas
        // reach is 0.
        if (nearest - reach < kSafeStartDistance) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.2f", nearest - reach);
            Error(t.line, who + " comes within " + buf + " units of the hero start (keep " +
                              std::to_string(kSafeStartDistance).substr(0, 3) + ")");
        }
    }

    void Leg(const std::string& who, const Placed& a, const Placed& b) {
        const float len = Distance(a.pos, b.pos);
        // Samples lie about 0.01 units apart at most, one pixel at the 100 pixels per unit of
        // IsMoveAvailble: a leg of 0.255 units takes 26 steps. The minimum of one step avoids a
        // division by zero for a leg of no length.
        const int steps = std::max(1, static_cast<int>(std::ceil(len / 0.01f)));
        for (int s = 0; s <= steps; ++s) {
            const float t = static_cast<float>(s) / steps;
            const Vec2 p{a.pos.x + (b.pos.x - a.pos.x) * t, a.pos.y + (b.pos.y - a.pos.y) * t};
            if (!OnFloor(pic_, p)) {
                Error(b.line, who + ": the way from " + a.label + " to " + b.label +
                                  " runs through a wall at " + Coords(p));
                return;
            }
        }
    }

    void Reachability(CheckReport* report) {
        std::vector<std::pair<Vec2, float>> blocked;
        for (const auto& [c, reach] : staticFans_) {
            // Walk compares the hero's centre with this circle, so the hero's own radius is added
            // to keep its rim off the blades.
            blocked.push_back({c, reach + HeroShape::colliderRadius});
        }
        const Walk walk(pic_, lv_.hero.pos, blocked);
        const std::vector<int> fromStart = walk.Distances(walk.StartNode());
        std::vector<int> touch;
        bool all = true;
        auto reached = [&](const Placed& p, const std::string& what) {
            const int node = walk.Touch(fromStart, p.pos);
            if (node < 0) {
                Error(p.line, what + " " + Coords(p.pos) +
                                  " cannot be reached from the hero start" +
                                  (blocked.empty() ? "" : " (standing fans block their floor)"));
                all = false;
            }
            return node;
        };
        for (const Placed& c : lv_.coins) reached(c, c.label);
        reached(lv_.key, "the key");
        // Leaves only after the coins and the key have all been tried, so one run names each
        // unreachable one.
        if (!all) return;

        // Nearest coin first, then the key.
        std::vector<bool> taken(lv_.coins.size(), false);
        std::vector<int> dist = fromStart;
        long steps = 0;
        for (size_t n = 0; n < lv_.coins.size(); ++n) {
            int bestCoin = -1, bestNode = -1;
            for (size_t c = 0; c < lv_.coins.size(); ++c) {
                if (taken[c]) continue;
                const int node = walk.Touch(dist, lv_.coins[c].pos);
                if (node >= 0 && (bestNode < 0 || dist[node] < dist[bestNode])) {
                    bestCoin = static_cast<int>(c);
                    bestNode = node;
                }
            }
            if (bestNode < 0) return;  // reached from the start, so reached from any coin
            taken[bestCoin] = true;
            steps += dist[bestNode];
            // The next distances count from where the hero stood when touching the coin, not from
            // the coin's own position.
            dist = walk.Distances(bestNode);
        }
        const int keyNode = walk.Touch(dist, lv_.key.pos);
        if (keyNode >= 0) steps += dist[keyNode];
        // kStep is speed / 60, so this comes to steps / 60: 600 steps give 10 s, and 7200 steps
        // use up the budget of 120 s.
        const float seconds = static_cast<float>(steps) * kStep / HeroShape::speed;
        // Written only after a whole tour; after an early return above, the caller's value stays
        // as it was.
        if (report) report->walkSeconds = seconds;
        if (seconds > kTimeBudgetSeconds) {
            Error(lv_.key.line,
                  "walking every coin and the key takes about " +
                      std::to_string(static_cast<int>(seconds)) + " s, more than the " +
                      std::to_string(static_cast<int>(kTimeBudgetSeconds)) + " s budget");
        }
    }

    const LevelSource& lv_;
    const Picture& pic_;
    Diagnostics errors_;
    std::vector<std::pair<Vec2, float>> staticFans_;
    int blockingFans_ = 0;
    CheckOptions options_;
};

}  // namespace

bool IsMoveAvailble(const Picture& picture, std::span<const HeroProbe> probes, Vec2 heroPos) {
    for (const HeroProbe& probe : probes) {
        const float fx = (heroPos.x + probe.x) * 100.0f;
        const float fy = (heroPos.y + probe.y) * 100.0f;
        // The world origin is the picture's centre, at 100 pixels per unit. The cast truncates
        // toward zero, so an fx of -0.4 and one of 0.4 both land in column width / 2, where floor
        // would put -0.4 one column further left. Changing the rounding would part this test from
        // the game's.
        const int column = static_cast<int>(fx) + picture.width / 2;
        const int row = static_cast<int>(fy) + picture.height / 2;
        if (column < 0 || row < 0 || column >= picture.width || row >= picture.height) {
            return false;
        }
        const uint8_t* px = picture.AtFromBottom(column, row);
        // Channel values 0, 1 and 2 are dark: 2 / 255 is 0.0078, 3 / 255 is 0.0118. One channel of
        // 3 or more is enough to make the pixel walkable.
        const auto dark = [](uint8_t v) { return static_cast<float>(v) / 255.0f < 0.01f; };
        if (dark(px[0]) && dark(px[1]) && dark(px[2])) return false;
    }
    return true;
}

bool IsPlainDecimal(const std::string& text) {
    size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    const size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == digits) return false;
    if (i < text.size() && text[i] == '.') {
        const size_t frac = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (i == frac) return false;
    }
    // Leftover text fails, such as the e3 of '1e3'. The tests above have refused '-', '.5', '+1'
    // and '5.' for lack of digits.
    return i == text.size();
}

Diagnostics CheckLevel(const LevelSource& level, const Picture& picture, CheckReport* report,
                       CheckOptions options) {
    return Checker(level, picture, options).Run(report);
}

}  // namespace levelc
