#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/tween/tween.hpp"

namespace engine {

// What a keyframe track of a bone drives. Positions and rotation are offsets added to the
// bone's rest pose; scales and alpha multiply it.
enum class BoneChannel : uint8_t { X, Y, Rotation, ScaleX, ScaleY, Alpha };

// The curve's name in the JSON form: the enumerator's name with a small first letter
// ("linear", "outQuad", "inOutSine", "outBack"...); null for an unknown name.
const Ease* EaseByName(std::string_view name);

struct Keyframe {
    float time = 0.0f;  // seconds from the start of the animation
    float value = 0.0f;
    Ease ease = Ease::Linear;  // from this key to the next
};

// Keyframes of one channel of one bone, sorted by time, each eased to the next by its curve.
// Before the first key the first value holds, after the last the last.
struct BoneTimeline {
    int bone = 0;
    BoneChannel channel = BoneChannel::X;
    std::vector<Keyframe> keys;

    // Inline: every skeleton samples each timeline of its animation every frame.
    [[gnu::always_inline]] inline float Sample(float time) const;
};

float BoneTimeline::Sample(float time) const {
    if (keys.empty()) return 0.0f;
    const Keyframe* first = keys.data();
    const Keyframe* last = &keys.back();
    if (time <= first->time) return first->value;
    if (time >= last->time) return last->value;
    // The first key after `time`. Every skeleton samples each of its timelines every frame, and
    // most hold a handful of keys: those (up to 8) are walked, longer ones halved.
    const Keyframe* after = first + 1;
    if (last - first < 8) {
        while (after < last && !(time < after->time)) ++after;
    } else {
        after = std::upper_bound(first, last + 1, time,
                                 [](float t, const Keyframe& key) { return t < key.time; });
        if (after > last) after = last;
    }
    const Keyframe& b = *after;
    const Keyframe& a = after[-1];
    float span = b.time - a.time;
    if (span <= 0.0f) return b.value;
    const float fraction = (time - a.time) / span;
    // Tween::Eased of a linear key is the clamped fraction itself.
    const float eased =
        a.ease == Ease::Linear ? std::clamp(fraction, 0.0f, 1.0f) : Tween::Eased(a.ease, fraction);
    return a.value + (b.value - a.value) * eased;
}

struct AnimationClip {
    std::string name;
    float duration = 0.0f;  // at least the time of the last key
    std::vector<BoneTimeline> timelines;

    // Adds (or replaces) the key of `bone`'s `channel` at `time`; the duration grows to cover it.
    // `ease` shapes the way from this key to the next.
    AnimationClip& Key(int bone, BoneChannel channel, float time, float value,
                       Ease ease = Ease::Linear);
};

// A bone the skeleton creates when its object has no descendant of that name. Its values are
// the bone's rest pose then; a bone found in the scene keeps the pose it has.
struct BoneData {
    std::string name;
    std::string parent;  // "" for a bone directly under the skeleton's object
    Vec2 position{};
    float rotation = 0.0f;
    Vec2 scale{1.0f, 1.0f};
    float alpha = 1.0f;
};

// A skeleton: named bones and named animations of them. Shared, read-only once built, by every
// SkeletonAnimation that uses it. Built in code or read from JSON (see README.md).
class SkeletonData {
public:
    // Adds a bone and returns its index. A parent must be added before its children.
    int AddBone(BoneData bone);
    // The index of the bone named `name`, or -1.
    int FindBone(std::string_view name) const;
    const std::vector<BoneData>& bones() const { return _bones; }

    // Adds (or empties) the animation `name`, at least `duration` seconds long.
    AnimationClip& AddAnimation(const std::string& name, float duration = 0.0f);
    const AnimationClip* FindAnimation(std::string_view name) const;
    const std::map<std::string, AnimationClip, std::less<>>& animations() const {
        return _animations;
    }

    // Reads the JSON form. Null, with the reason in `error`, when it is malformed.
    static std::shared_ptr<SkeletonData> Parse(std::string_view json, std::string* error);
    // Reads the JSON text resource at `path` (e.g. "Skeletons/Hero"), once per path.
    static std::shared_ptr<const SkeletonData> Load(std::string_view path);

private:
    std::vector<BoneData> _bones;
    std::map<std::string, AnimationClip, std::less<>> _animations;
};

}  // namespace engine
