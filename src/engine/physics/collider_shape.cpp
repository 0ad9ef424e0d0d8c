/*
 * Turns a collider outline into convex pieces small enough for Box2D, and measures how near a
 * point lies to one piece. SplitOutline drives the work: it tidies the points, makes them
 * counter-clockwise, then picks one of three routes: a fan for convex outlines, ear clipping for
 * concave ones, the convex hull for self-crossing ones. The winding step has to come first,
 * because the convexity and ear tests read a positive cross product as a left turn. Two static
 * work buffers are shared between calls, so calls must not overlap.
 */
#include "engine/physics/collider_shape.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
// Sine of the smallest corner angle kept: flatter corners are dropped as collinear.
constexpr float kCollinearSine = 1e-4f;
// Pieces thinner than this (in area) are slivers Box2D cannot take; they are dropped.
constexpr float kMinPartArea = kMinExtent * kMinExtent;

// Work lists kept between calls, so reshaping a collider every frame (a scale tween) stays off
// the heap once they have grown. The engine runs on the main thread only.
std::vector<Vec2>& HullBuffer() {
    static std::vector<Vec2>* buffer = new std::vector<Vec2>();
    return *buffer;
}
// Kept apart from HullBuffer because SplitOutline hands this vector to ConvexHull, which writes
// its chain into HullBuffer while still reading the points.
std::vector<Vec2>& OutlineCopy() {
    static std::vector<Vec2>* buffer = new std::vector<Vec2>();
    return *buffer;
}

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
float DistanceSquared(Vec2 a, Vec2 b) {
    return Dot(a - b, a - b);
}

// Shoelace sum: a unit square gives +1 counter-clockwise and -1 clockwise, so the sign tells the
// winding.
float SignedArea(const std::vector<Vec2>& p) {
    float twice = 0.0f;
    for (size_t i = 0, n = p.size(); i < n; ++i) twice += Cross(p[i], p[(i + 1) % n]);
    return 0.5f * twice;
}

// Drops repeated points and corners too flat to matter, until none is left to drop.
void Clean(std::vector<Vec2>& p) {
    // Dropping a corner gives its neighbours new edges, which may make an earlier corner flat, so
    // passes repeat until one drops nothing.
    bool changed = true;
    while (changed && p.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < p.size() && p.size() >= 3; ++i) {
            size_t n = p.size();
            Vec2 prev = p[(i + n - 1) % n];
            Vec2 next = p[(i + 1) % n];
            Vec2 e1 = p[i] - prev;
            Vec2 e2 = next - p[i];
            bool repeated = DistanceSquared(p[i], prev) < kMinExtent * kMinExtent;
            // The cross product is both lengths times the sine of the turn, so this compares sines
            // without dividing. The positive dot product limits it to edges running onward; a
            // spike that doubles back is kept.
            bool flat = std::fabs(Cross(e1, e2)) <= kCollinearSine * e1.Length() * e2.Length() &&
                        Dot(e1, e2) > 0.0f;
            if (repeated || flat) {
                p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                // At index 0 this wraps around, and the loop's increment brings it back to 0, so
                // the corner that moved into the gap is tested next.
                --i;
            }
        }
    }
    if (p.size() < 3) p.clear();
}

// True only for a proper crossing, where each segment's ends lie strictly on opposite sides of the
// other. Segments that merely touch or are collinear give a zero and do not count.
bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    float d1 = Cross(b - a, c - a);
    float d2 = Cross(b - a, d - a);
    float d3 = Cross(d - c, a - c);
    float d4 = Cross(d - c, b - c);
    return ((d1 > 0.0f) != (d2 > 0.0f)) && ((d3 > 0.0f) != (d4 > 0.0f)) && d1 != 0.0f &&
           d2 != 0.0f && d3 != 0.0f && d4 != 0.0f;
}

bool SelfCrossing(const std::vector<Vec2>& p) {
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
            if (SegmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return true;
        }
    }
    return false;
}

// Counter-clockwise and turning left at every corner, once around.
bool IsConvex(const std::vector<Vec2>& p) {
    size_t n = p.size();
    float turning = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        Vec2 e1 = p[i] - p[(i + n - 1) % n];
        Vec2 e2 = p[(i + 1) % n] - p[i];
        float c = Cross(e1, e2);
        if (c <= 0.0f) return false;
        turning += std::atan2(c, Dot(e1, e2));
    }
    // Left turns alone are not enough: a five-pointed star drawn in one stroke turns left at every
    // corner but adds up to two full turns.
    return std::fabs(turning - kTwoPi) < 0.01f;
}

// Andrew's monotone chain; counter-clockwise, no collinear points.
void ConvexHull(std::vector<Vec2>& p) {
    std::sort(p.begin(), p.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    size_t n = p.size();
    if (n < 3) return;
    std::vector<Vec2>& hull = HullBuffer();
    // Each of the two passes adds at most n points, so 2n cells are enough.
    hull.resize(2 * n);
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        while (k >= 2 && Cross(hull[k - 1] - hull[k - 2], p[i] - hull[k - 2]) <= 0.0f) --k;
        hull[k++] = p[i];
    }
    // The second pass walks back for the upper chain; `lower` stops it from popping the finished
    // lower chain. It ends on the starting point again, which is why the last entry is left out
    // below.
    for (size_t i = n - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 1] - hull[k - 2], p[i] - hull[k - 2]) <= 0.0f) --k;
        hull[k++] = p[i];
    }
    p.assign(hull.begin(), hull.begin() + static_cast<std::ptrdiff_t>(k - 1));
}

// Box2D rejects pieces with corners that weld together or with almost no area.
bool UsablePiece(const Vec2* c, int count) {
    float twice = 0.0f;
    for (int i = 0; i < count; ++i) {
        twice += Cross(c[i], c[(i + 1) % count]);
        for (int j = i + 1; j < count; ++j) {
            if (DistanceSquared(c[i], c[j]) < kMinExtent * kMinExtent) return false;
        }
    }
    // The area is signed, so a clockwise piece is refused too.
    return 0.5f * twice >= kMinPartArea;
}

void AddPiece(const Vec2* corners, int count, std::vector<ColliderPart>& out) {
    if (UsablePiece(corners, count)) out.push_back(ColliderPart::Polygon(corners, count));
}

// A convex polygon in fans of at most kMaxPartCorners corners around its first corner.
void SplitConvex(const std::vector<Vec2>& p, std::vector<ColliderPart>& out) {
    int n = static_cast<int>(p.size());
    Vec2 piece[kMaxPartCorners];
    for (int k = 1; k < n - 1;) {
        // With 10 corners and a limit of 8, the first piece is corner 0 with 1 to 7, the second
        // corner 0 with 7 to 9. Starting again at `end` shares that diagonal, so no gap is left
        // between pieces.
        int end = std::min(k + kMaxPartCorners - 2, n - 1);
        int count = 0;
        piece[count++] = p[0];
        for (int i = k; i <= end; ++i) piece[count++] = p[static_cast<size_t>(i)];
        AddPiece(piece, count, out);
        k = end;
    }
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(b - a, p - a) >= 0.0f && Cross(c - b, p - b) >= 0.0f &&
           Cross(a - c, p - c) >= 0.0f;
}

// Ear clipping of a simple counter-clockwise polygon. False when no ear is found (which a
// simple polygon always has, so only numeric trouble gets there).
bool SplitConcave(std::vector<Vec2>& p, std::vector<ColliderPart>& out) {
    while (p.size() > 3) {
        size_t n = p.size();
        bool clipped = false;
        for (size_t i = 0; i < n; ++i) {
            Vec2 a = p[(i + n - 1) % n];
            Vec2 b = p[i];
            Vec2 c = p[(i + 1) % n];
            // A reflex or straight corner cannot be an ear.
            if (Cross(b - a, c - b) <= 0.0f) continue;
            bool empty = true;
            for (size_t j = 0; j < n && empty; ++j) {
                if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
                if (InTriangle(p[j], a, b, c)) empty = false;
            }
            if (!empty) continue;
            Vec2 tri[3] = {a, b, c};
            AddPiece(tri, 3, out);
            p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) return false;
    }
    AddPiece(p.data(), 3, out);
    return true;
}

}  // namespace

ColliderPart ColliderPart::Circle(Vec2 center, float radius) {
    ColliderPart part;
    part.kind = Kind::Circle;
    part.center = center;
    part.radius = radius;
    return part;
}

ColliderPart ColliderPart::Polygon(const Vec2* corners, int count) {
    ColliderPart part;
    part.kind = Kind::Polygon;
    // Corners beyond the limit are ignored, and the centre is the mean of those kept, not the
    // centroid of the area.
    part.count = std::min(count, kMaxPartCorners);
    Vec2 sum{};
    for (int i = 0; i < part.count; ++i) {
        part.corners[static_cast<size_t>(i)] = corners[i];
        sum = sum + corners[i];
    }
    part.center = part.count > 0 ? sum * (1.0f / static_cast<float>(part.count)) : Vec2{};
    return part;
}

bool SplitOutline(std::vector<Vec2>& points, std::vector<ColliderPart>& out) {
    size_t before = out.size();
    Clean(points);
    if (points.empty()) return false;
    if (SignedArea(points) < 0.0f) std::reverse(points.begin(), points.end());
    if (SelfCrossing(points)) {
        ConvexHull(points);
        Clean(points);
        if (!points.empty()) SplitConvex(points, out);
    } else if (IsConvex(points)) {
        SplitConvex(points, out);
    } else {
        std::vector<Vec2>& copy = OutlineCopy();
        copy.assign(points.begin(), points.end());
        if (!SplitConcave(points, out)) {
            // Takes back the triangles of the failed attempt but keeps what the caller had in
            // `out` before.
            out.resize(before);
            ConvexHull(copy);
            Clean(copy);
            if (!copy.empty()) SplitConvex(copy, out);
        }
    }
    // Pieces can all be dropped as slivers, so success is judged by what was really appended.
    return out.size() > before;
}

Vec2 ClosestPointOnPart(const ColliderPart& part, Vec2 p, bool& inside) {
    if (part.kind == ColliderPart::Kind::Circle) {
        Vec2 d = p - part.center;
        float len = d.Length();
        inside = len <= part.radius;
        if (inside) return p;
        // Being outside a radius of zero or more means `len` is above zero, so the division holds.
        return part.center + d * (part.radius / len);
    }
    inside = true;
    Vec2 best{};
    float bestDistance = INFINITY;
    for (int i = 0; i < part.count; ++i) {
        Vec2 a = part.corners[static_cast<size_t>(i)];
        Vec2 b = part.corners[static_cast<size_t>((i + 1) % part.count)];
        Vec2 e = b - a;
        // Corners run counter-clockwise, so a point right of any edge is outside; one on the edge
        // counts as inside.
        if (Cross(e, p - a) < 0.0f) inside = false;
        float len2 = Dot(e, e);
        // Clamping keeps the point on the edge: for (0,0) to (4,0) and p = (5,3), 20/16 = 1.25
        // becomes 1, giving the corner (4,0).
        float t = len2 > 0.0f ? std::clamp(Dot(p - a, e) / len2, 0.0f, 1.0f) : 0.0f;
        Vec2 q = a + e * t;
        float d = DistanceSquared(p, q);
        if (d < bestDistance) {
            bestDistance = d;
            best = q;
        }
    }
    return inside ? p : best;
}

}  // namespace engine
