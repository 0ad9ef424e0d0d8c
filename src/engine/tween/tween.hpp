#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/core/math.hpp"

namespace engine {

class GameObject;
class OpacityGroup;
class SpriteRenderer;

// Shapes of a tween's progress over its duration.
enum class Ease : uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InOutSine,
    InBack,
    OutBack,
    OutBounce,
    OutElastic,
};

// A reference to one tween. It may outlive the tween: once the tween has ended (completed,
// killed, or its target destroyed) every call on it does nothing.
class TweenRef {
public:
    TweenRef() = default;
    explicit TweenRef(uint32_t id) : _id(id) {}  // made by Tween

    // Runs once, after the end value has been applied. Not run when the tween is killed or its
    // target is destroyed. The callback may start and kill tweens freely.
    TweenRef& OnComplete(std::function<void()> callback);
    // Counts real time instead of game time, so it runs on at time scale 0 (popups).
    TweenRef& SetUnscaled(bool unscaled = true);
    TweenRef& SetEase(Ease ease);
    // Ties a value tween (Int, Float) to an object: it ends silently when the object is
    // destroyed, and Tween::Kill(object) stops it. Ignored by tweens of objects, which keep the
    // object they drive.
    TweenRef& SetTarget(GameObject& object);

    bool IsActive() const;
    // Stops the tween where it is, without its completion.
    void Kill();

    uint32_t id() const { return _id; }

private:
    uint32_t _id = 0;
};

// Tweens: a value driven from where it stands now to an end value over some seconds, with
// out-quad easing unless told otherwise, advanced once per frame in the animation phase.
//
// - The start value is read when the tween is made; the first step is taken on the next
//   frame, so a tween made at game time t ends on the frame whose game time reaches t + seconds
//   (like a game-time wait). A duration of 0 ends on the next frame.
// - Game-time tweens stand still at time scale 0; unscaled ones (SetUnscaled) do not.
// - Two tweens of the same value both run; the one made later writes last each frame.
// - A tween whose target has been destroyed ends silently: no completion, no write.
class Tween {
public:
    static constexpr Ease kDefaultEase = Ease::OutQuad;
    // The eased fraction of the way at `t` (0..1, clamped): the curve every tween runs on, for
    // others that shape motion the same way (the skeleton's keys).
    static float Eased(Ease ease, float t);

    // World position of `object` to `worldTo`.
    static TweenRef Move(GameObject& object, Vec3 worldTo, float seconds);
    // Parent-relative position of `object` to `localTo`.
    static TweenRef MoveLocal(GameObject& object, Vec3 localTo, float seconds);
    // Local scale of `object` to (to, to, to).
    static TweenRef Scale(GameObject& object, float to, float seconds);
    // Local scale of `object` to `to`, per axis.
    static TweenRef ScaleTo(GameObject& object, Vec3 to, float seconds);
    // Alpha of the renderer's colour / of the group.
    static TweenRef Fade(SpriteRenderer& sprite, float alpha, float seconds);
    static TweenRef Fade(OpacityGroup& group, float alpha, float seconds);
    // An integer counted from `from` to `to`; `onUpdate` gets the rounded value on every step
    // (the last one is exactly `to`).
    static TweenRef Int(int from, int to, float seconds, std::function<void(int)> onUpdate);
    static TweenRef Float(float from, float to, float seconds, std::function<void(float)> onUpdate);

    // Stops every tween whose target is `object` (its own position and scale, and the fades of
    // its components), without their completions. Returns how many were stopped.
    static int Kill(const GameObject& object);
    // Running tweens, in all / of one target.
    static size_t Count();
    static size_t CountOf(const GameObject& object);
    // Drops every tween without completions (done by Engine::Shutdown).
    static void Clear();

    // Frame phase: advances every tween by this frame's time. Hooked into Phase::Animate.
    static void Advance();
};

}  // namespace engine
