/*
 * Evaluates a piecewise cubic curve and bends a label's characters along it. UpdateCurveMesh
 * fetches the characters from the Text that Awake looked up, measures their horizontal span, then
 * samples the curve at each character's share of that span to get its lift and turn. The corners
 * are changed in place, through the reference ForceMeshUpdate returns.
 */
#include "common/effects/curved_text.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/ui/text.hpp"

namespace {
constexpr float kRadToDeg = 180.0f / 3.14159265358979f;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}  // namespace

// Keys must be in order of rising time, as the end checks and the scan below rely on it. For keys
// (0, 0), (0.5, 0.25), (1, 0) every slope is 0, so t = 0.25 gives s = 0.5 and the value 0.125.
float Curve::Evaluate(float t) const {
    if (_keys.empty()) return 0.0f;
    if (t <= _keys.front().time) return _keys.front().value;
    if (t >= _keys.back().time) return _keys.back().value;
    size_t i = 1;
    while (i < _keys.size() && _keys[i].time < t) ++i;
    const Key& a = _keys[i - 1];
    const Key& b = _keys[i];
    // Slopes from the neighbours (zero at the ends): a Hermite piece between a and b.
    auto slope = [&](size_t k) {
        if (k == 0 || k + 1 >= _keys.size()) return 0.0f;
        const Key& p = _keys[k - 1];
        const Key& n = _keys[k + 1];
        return (n.value - p.value) / (n.time - p.time);
    };
    float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // The slopes are per unit of t; dt converts them to the 0..1 range of s.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dt * slope(i - 1) +
           (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * dt * slope(i);
}

void CurvedText::Awake() {
    textComponent = GetComponent<engine::Text>();
}

void CurvedText::UpdateCurveMesh() {
    if (!textComponent) return;
    std::vector<engine::TextCharacter>& chars = textComponent->ForceMeshUpdate();
    if (chars.empty()) return;
    float minX = chars.front().corners[0].x, maxX = minX;
    for (const auto& c : chars) {
        for (const auto& p : c.corners) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        }
    }
    float w = maxX - minX;
    // Labels without width stop here, as the span is a divisor below.
    if (w <= 0.0f) return;
    for (auto& c : chars) {
        engine::Vec2 mid{(c.corners[0].x + c.corners[3].x) * 0.5f, c.baseline};
        float x0 = (mid.x - minX) / w;
        // A second sample just to the right gives the curve's local slope as a finite difference.
        float x1 = x0 + 0.0001f;
        float y0 = vertexCurve.Evaluate(x0) * curveScale;
        float y1 = vertexCurve.Evaluate(x1) * curveScale;
        float dy = y1 - y0;
        float angle =
            std::acos(std::clamp((0.0001f * w) / std::sqrt(0.0001f * w * 0.0001f * w + dy * dy),
                                 -1.0f, 1.0f)) *
            kRadToDeg;
        // acos yields only the size of the angle, so a falling curve takes the equivalent turn the
        // other way: 10 degrees down becomes 350. A flat one gets 360, which is no turn.
        if (dy <= 0.0f) angle = 360.0f - angle;
        float r = angle * kDegToRad;
        float cs = std::cos(r), sn = std::sin(r);
        for (auto& p : c.corners) {
            // Turning happens about the middle of the character's baseline, so the offset from it
            // is rotated before the lift and the midpoint are added back.
            engine::Vec2 q = p - mid;
            q = {q.x * cs - q.y * sn, q.x * sn + q.y * cs};
            p = q + engine::Vec2{0.0f, y0} + mid;
        }
    }
}
