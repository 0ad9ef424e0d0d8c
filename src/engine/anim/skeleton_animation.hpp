#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/skeleton_data.hpp"
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace engine {

class GameObject;
class SkeletonAnimation;
class TrackEntry;

namespace anim_detail {

// One track's state and one bound bone; used by the skeleton and its entries, not game code.
struct Track {
    const AnimationClip* clip = nullptr;
    bool loop = false;
    bool completed = false;
    double time = 0.0;
    uint64_t setOnFrame = 0;
    uint32_t serial = 0;
    // The time (as the keys are sampled at) the skeleton's pose was last worked out for.
    float posedTime = 0.0f;
    std::function<void(TrackEntry)> onComplete;
};

struct Bone {
    Handle<GameObject> object;
    Handle<Component> sprite;   // SpriteRenderer on the bone, if any
    Handle<Component> group;    // else an OpacityGroup, if any
    Handle<Component> graphic;  // else a UI graphic (an Image), if any
    // What the handles above gave when last asked (see SkeletonAnimation::_resolvedAt): the
    // bone's transform, and the alpha of its renderer, group or graphic. Null when gone.
    Transform* transform = nullptr;
    float* alpha = nullptr;
    bool animated = false;      // keyed by some animation of the data
    Vec3 restPosition{};
    float restRotation = 0.0f;
    Vec3 restScale{1.0f, 1.0f, 1.0f};
    float restAlpha = 1.0f;
    // This frame's pose, one value a channel, in BoneChannel's order (x, y, rotation, scale x,
    // scale y, alpha): a sampled key is stored by its channel without a switch.
    static constexpr size_t kChannels = 6;
    static constexpr std::array<float, kChannels> kNoOffset{0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, kChannels> pose = kNoOffset;
    float& Channel(BoneChannel c) { return pose[static_cast<size_t>(c)]; }
};

}  // namespace anim_detail

// The animation playing on one track, as SetAnimation started it. A small value that may
// outlive the entry: once the track has been given another animation or cleared (or its
// skeleton destroyed) it is invalid and every call on it does nothing.
class TrackEntry {
public:
    using Callback = std::function<void(TrackEntry)>;

    TrackEntry() = default;
    TrackEntry(SkeletonAnimation* owner, int track, uint32_t serial);  // made by the skeleton

    bool IsValid() const;
    // Runs when a once-animation reaches its end (once), and at the end of every loop of a
    // looping one. Not run for an entry that is replaced or cleared before then. The callback
    // may set another animation on the same track.
    TrackEntry& OnComplete(Callback callback);
    TrackEntry& OnComplete(std::function<void()> callback);

    // "" for an invalid entry.
    const std::string& animationName() const;
    int trackIndex() const { return _track; }
    bool loop() const;
    // Seconds into the current loop.
    float trackTime() const;
    float animationDuration() const;
    // A once-animation that has reached its end (its last pose holds).
    bool IsComplete() const;

private:
    anim_detail::Track* Find() const;
    Handle<SkeletonAnimation> _owner;
    int _track = 0;
    uint32_t _serial = 0;
};

// Plays animations of a SkeletonData on the bones under its object: each bone is a descendant
// scene object of the bone's name (made, under its parent bone, when there is none), usually
// carrying a SpriteRenderer. Animations play on tracks; track 0 is the one the game uses, and
// a higher track overrides the channels it keys. Steps run in the animation phase, on game time
// times `timeScale` (so they stand still at time scale 0), or on real time with `unscaledTime`
// (the UI variant, for popups). Only an enabled skeleton on an active object steps.
//
// Each bone that any animation of the data keys is posed every frame a track plays: its rest
// pose (as it stood when the skeleton bound to it) plus the keyed offsets. Other bones are left
// alone. The alpha channel drives the bone's SpriteRenderer colour, else its OpacityGroup, else
// its UI graphic's colour: a bone is drawn by the picture on it, in the world or on a canvas.
class SkeletonAnimation : public Component {
public:
    std::shared_ptr<const SkeletonData> skeletonData;
    float timeScale = 1.0f;
    bool unscaledTime = false;

    // Starts `name` from its beginning on `track`, replacing what played there (whose
    // completion will not run). The first pose is applied at once; the first step is taken on
    // the next frame, so an animation of d seconds set at game time t completes on the frame
    // whose game time reaches t + d. An unknown name logs an error, leaves the track as it
    // was and returns an invalid entry.
    TrackEntry SetAnimation(int track, std::string_view name, bool loop);
    // The entry playing on `track` (invalid when the track is empty).
    TrackEntry GetCurrent(int track) const;
    // The name of the animation on `track`, "" when empty. A finished once-animation stays
    // current (its last pose holds) until replaced or cleared.
    const std::string& CurrentAnimationName(int track = 0) const;
    void ClearTrack(int track);
    void ClearTracks();
    bool HasAnimation(std::string_view name) const;

    // The scene object of a bone, binding the skeleton first if needed (null when the data has
    // no such bone).
    GameObject* FindBone(std::string_view name);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Frame phase: steps every enabled skeleton on an active object. Hooked into Phase::Animate.
    static void AdvanceAll();

private:
    friend class TrackEntry;
    struct Pending {
        int track;
        uint32_t serial;
    };

    void Bind();
    void Step(double seconds);
    void ApplyPose(bool same, bool any);
    void WriteBones();
    void ResolveBones();
    void RunCompletion(int track, uint32_t serial);

    std::shared_ptr<const SkeletonData> _bound;  // the data the bones were bound for
    std::vector<anim_detail::Bone> _bones;
    // The bones some animation of the data keys, in bone order: the only ones a pose touches.
    std::vector<uint32_t> _animated;
    std::vector<anim_detail::Track> _tracks;
    std::vector<Pending> _pending;
    uint32_t _nextSerial = 1;
    // The bones' pose arrays hold what the tracks play at their posedTime: a step that leaves
    // every track's time as it was (a held last pose, time standing still) samples nothing.
    // Cleared by whatever changes the tracks or the bones.
    bool _poseValid = false;
    // The pose arrays are no offset but for the channels the clips on the tracks key, as last
    // sampled: cleared with the above whenever a track's clip changes.
    bool _clipsPosed = false;
    // Object::DestroyedCount() when the bones' pointers were last taken from their handles:
    // while it stands still no bone, renderer, group or graphic can have gone.
    uint64_t _resolvedAt = UINT64_MAX;
};

}  // namespace engine
