/*
 * Moves the content by drag, wheel or glide and holds it to the ends of the view. Each of these
 * works out a target, has Offset measure how far it would lie past an end, corrects it as the
 * movement type asks, and hands it to SetContent, the one place that moves the content and fires
 * onValueChanged. While a drag lasts, Update only measures speed; after release it spends that
 * speed on gliding or on springing back.
 */
#include "engine/ui/scroll_rect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {
namespace {

// A pull past the end by `overStretch` gives this much movement: less and less.
float RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    float s = std::fabs(overStretch) * 0.55f / viewSize + 1.0f;
    // Nears viewSize but never reaches it: in a view of 1000, a pull of 200 gives about 99 and a
    // pull of 1000 about 355.
    return (1.0f - 1.0f / s) * viewSize * (overStretch < 0.0f ? -1.0f : 1.0f);
}

// Unity-style critically damped step toward `target`.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // True when the step reached or crossed the target from either side; landing on it exactly
    // prevents a swing back.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = 0.0f;
    }
    return out;
}

}  // namespace

RectTransform* ScrollRect::View() const {
    return viewport ? viewport : GetComponent<RectTransform>();
}

Vec2 ScrollRect::Offset(Vec2 delta) const {
    RectTransform* view = View();
    if (!content || !view) return {};
    // The content's rectangle in the view's space, moved by `delta`.
    Affine toView = view->LocalToCanvas().Inverse() * content->LocalToCanvas();
    Rect c = content->rect();
    Vec2 a = toView.Apply(c.min()) + delta, b = toView.Apply(c.max()) + delta;
    // Sorted again, because a mirrored or turned map can swap the corners.
    Vec2 cmin{std::min(a.x, b.x), std::min(a.y, b.y)}, cmax{std::max(a.x, b.x), std::max(a.y, b.y)};
    Rect v = view->rect();
    Vec2 off{};
    // Returns the move that closes a gap. A list from 100 to 900 in a view from 0 to 500 leaves
    // 100 empty at the bottom, so the result is -100. One from 0 to 300 is shorter than the view
    // and moves up by 200 to rest at the top.
    auto axis = [](float cLo, float cHi, float vLo, float vHi) {
        float cs = cHi - cLo, vs = vHi - vLo;
        if (cs <= vs) return vHi - cHi;  // short content rests at the start (top / left)
        if (cHi < vHi) return vHi - cHi;
        if (cLo > vLo) return vLo - cLo;
        return 0.0f;
    };
    if (horizontal) {
        float cs = cmax.x - cmin.x, vs = v.width;
        // The x axis starts at its low edge and y at its high edge, so short content needs the
        // opposite rule here and cannot share the lambda.
        if (cs <= vs) {
            off.x = v.x - cmin.x;  // rests at the left
        } else if (cmin.x > v.x) {
            off.x = v.x - cmin.x;
        } else if (cmax.x < v.x + v.width) {
            off.x = v.x + v.width - cmax.x;
        }
    }
    if (vertical) off.y = axis(cmin.y, cmax.y, v.y, v.y + v.height);
    return off;
}

void ScrollRect::SetContent(Vec2 p) {
    if (!content) return;
    Vec2 now = content->anchoredPosition();
    if (!horizontal) p.x = now.x;
    if (!vertical) p.y = now.y;
    // Update calls this each frame, so without this test a resting list would fire onValueChanged
    // all the time.
    if (p == now) return;
    content->SetAnchoredPosition(p);
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnPointerDown(PointerEventData&) {
    velocity = {};  // a touch stops a gliding list
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* view = View();
    if (!content || !view) return;
    _dragging = true;
    velocity = {};
    _startContent = content->anchoredPosition();
    // Measured from where the press began, so the OnDrag call below also covers the way the
    // pointer went before the drag started. That call needs _dragging and both start values set
    // first.
    _startPointer = view->ScreenToLocal(e.pressPosition);
    _lastContent = _startContent;
    OnDrag(e);
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* view = View();
    if (!_dragging || !content || !view) return;
    Vec2 pointer = view->ScreenToLocal(e.position);
    // Worked out from the start of the drag and not added up step by step, so a pointer that
    // returns to its start brings the content back too, whatever the rubber band did between.
    Vec2 target = _startContent + (pointer - _startPointer);
    // Where that would leave the content, and how far past its ends.
    Vec2 off = Offset(target - content->anchoredPosition());
    if (movementType == MovementType::Clamped) {
        target = target + off;
    } else if (movementType == MovementType::Elastic) {
        Rect v = view->rect();
        // Adding off puts the content exactly at its end; taking away the softened pull then lets
        // it go past by that much.
        if (off.x != 0.0f) target.x = target.x + off.x - RubberDelta(off.x, v.width);
        if (off.y != 0.0f) target.y = target.y + off.y - RubberDelta(off.y, v.height);
    }
    SetContent(target);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    // The velocity stays as it is, for Update to glide with.
    _dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!content || _dragging) return;  // the finger holding the list has it
    Vec2 notches = e.scrollDelta;
    // A plain wheel turns a list that only goes sideways.
    if (horizontal && !vertical && std::fabs(notches.x) < std::fabs(notches.y)) {
        notches = {-notches.y, 0.0f};
    }
    // Away from the player shows what is above (the content goes down), right what is right.
    Vec2 target = content->anchoredPosition() + Vec2{-notches.x, -notches.y} * scrollSensitivity;
    // A wheel never pulls past the ends: with nothing to let go of, a spring back would only
    // shake the list.
    if (movementType != MovementType::Unrestricted) {
        target = target + Offset(target - content->anchoredPosition());
    }
    velocity = {};
    SetContent(target);
    _lastContent = content->anchoredPosition();
}

void ScrollRect::Update() {
    if (!content) return;
    // Unscaled time keeps lists moving while the game's time is slowed or paused.
    float dt = Time::unscaledDeltaTime();
    if (dt <= 0.0f) return;
    Vec2 pos = content->anchoredPosition();
    if (_dragging) {
        // The list's speed follows the finger's, smoothed over a few frames.
        Vec2 v = (pos - _lastContent) * (1.0f / dt);
        // At 60 frames a second each frame takes over about a sixth of the new speed. A pointer
        // held still before release thus lets the speed fade, and the cap at 1 stops a long frame
        // from overshooting.
        float k = std::min(1.0f, dt * 10.0f);
        velocity = velocity + (v - velocity) * k;
        _lastContent = pos;
        return;
    }
    Vec2 off = Offset({});
    Vec2 next = pos;
    for (int axis = 0; axis < 2; ++axis) {
        float& p = axis == 0 ? next.x : next.y;
        float& vel = axis == 0 ? velocity.x : velocity.y;
        float& spring = axis == 0 ? _springVelocity.x : _springVelocity.y;
        float o = axis == 0 ? off.x : off.y;
        if (movementType == MovementType::Elastic && o != 0.0f) {
            spring = vel;
            // The spring starts with the speed the content already has, so going from a drag or
            // glide into the return has no jolt.
            p = SmoothDamp(p, p + o, spring, elasticity, dt);
            vel = spring;
            if (std::fabs(vel) < 1.0f) vel = 0.0f;
        } else if (inertia) {
            // The power of dt makes the slowdown independent of frame rate: at a rate of 0.135, a
            // speed of 1000 is about 367 after half a second.
            vel *= std::pow(decelerationRate, dt);
            if (std::fabs(vel) < 1.0f) vel = 0.0f;
            p += vel * dt;
        } else {
            vel = 0.0f;
        }
    }
    if (movementType == MovementType::Clamped) {
        // Tested on the position about to be set, so the content never shows past an end, and the
        // speed on that axis dies there.
        Vec2 o = Offset(next - pos);
        if (o.x != 0.0f) velocity.x = 0.0f;
        if (o.y != 0.0f) velocity.y = 0.0f;
        next = next + o;
    }
    SetContent(next);
    _lastContent = content->anchoredPosition();
}

void ScrollRect::Clamp() {
    if (!content) return;
    SetContent(content->anchoredPosition() + Offset({}));
    velocity = {};
}

Vec2 ScrollRect::normalizedPosition() {
    RectTransform* view = View();
    if (!content || !view) return {};
    Rect v = view->rect(), c = content->rect();
    Affine toView = view->LocalToCanvas().Inverse() * content->LocalToCanvas();
    Vec2 cmin = toView.Apply(c.min()), cmax = toView.Apply(c.max());
    Vec2 n{};
    float travelX = (cmax.x - cmin.x) - v.width;
    float travelY = (cmax.y - cmin.y) - v.height;
    if (travelX > 0.0f) n.x = (v.x - cmin.x) / travelX;
    // Counted from the top: content 1500 high in a view of 500 has a travel of 1000, and with 250
    // of it above the view the result is 0.25. Content that fits leaves 0.
    if (travelY > 0.0f) n.y = (cmax.y - (v.y + v.height)) / travelY;
    return n;
}

void ScrollRect::SetNormalizedPosition(Vec2 n) {
    RectTransform* view = View();
    if (!content || !view) return;
    Vec2 now = normalizedPosition();
    Rect v = view->rect(), c = content->rect();
    float travelX = c.width - v.width, travelY = c.height - v.height;
    Vec2 p = content->anchoredPosition();
    // Going toward the end moves the content left on x but up on y, hence the opposite signs.
    if (travelX > 0.0f) p.x -= (n.x - now.x) * travelX;
    if (travelY > 0.0f) p.y += (n.y - now.y) * travelY;
    SetContent(p);
    // A glide still running would carry the content away from the place just set.
    velocity = {};
}

}  // namespace engine
