#include "engine/anim/skeleton_animation.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstring>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/opacity_group.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {
namespace {

const std::string& Empty() {
    static const std::string* empty = new std::string();
    return *empty;
}

struct Registry {
    std::vector<SkeletonAnimation*> live;
    // What the frame's walk goes through: `live` as it stood when last copied, with a handle
    // to each. Copied again only after `live` changed, so a steady frame copies nothing.
    std::vector<SkeletonAnimation*> walk;
    std::vector<Handle<SkeletonAnimation>> walkHandles;
    bool changed = false;
    bool hooked = false;
    Registry() {
        live.reserve(64);
        walk.reserve(64);
        walkHandles.reserve(64);
    }
};

// Never destroyed: skeletons may be disabled during static destruction at exit.
Registry& R() {
    static auto* r = new Registry();
    return *r;
}

GameObject* FindDescendant(const Transform& root, std::string_view name) {
    for (Transform* child : root.children()) {
        if (child->gameObject().name() == name) return &child->gameObject();
    }
    for (Transform* child : root.children()) {
        if (GameObject* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace

// --- TrackEntry ---

TrackEntry::TrackEntry(SkeletonAnimation* owner, int track, uint32_t serial)
    : _owner(owner), _track(track), _serial(serial) {}

anim_detail::Track* TrackEntry::Find() const {
    SkeletonAnimation* owner = _owner.Get();
    if (!owner || _track < 0 || static_cast<size_t>(_track) >= owner->_tracks.size()) {
        return nullptr;
    }
    anim_detail::Track& t = owner->_tracks[static_cast<size_t>(_track)];
    return (t.clip && t.serial == _serial) ? &t : nullptr;
}

bool TrackEntry::IsValid() const {
    return Find() != nullptr;
}

TrackEntry& TrackEntry::OnComplete(Callback callback) {
    if (anim_detail::Track* t = Find()) t->onComplete = std::move(callback);
    return *this;
}

TrackEntry& TrackEntry::OnComplete(std::function<void()> callback) {
    if (!callback) return OnComplete(Callback());
    return OnComplete(Callback([cb = std::move(callback)](TrackEntry) { cb(); }));
}

const std::string& TrackEntry::animationName() const {
    anim_detail::Track* t = Find();
    return t ? t->clip->name : Empty();
}

bool TrackEntry::loop() const {
    anim_detail::Track* t = Find();
    return t && t->loop;
}

float TrackEntry::trackTime() const {
    anim_detail::Track* t = Find();
    return t ? static_cast<float>(t->time) : 0.0f;
}

float TrackEntry::animationDuration() const {
    anim_detail::Track* t = Find();
    return t ? t->clip->duration : 0.0f;
}

bool TrackEntry::IsComplete() const {
    anim_detail::Track* t = Find();
    return t && t->completed;
}

// --- SkeletonAnimation ---

namespace {

bool SameTime(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// The pose of every keyed bone from what the tracks play now, written to the bones. `same`:
// every track's time is the one the bones' pose arrays were worked out for, so the keys need
// no sampling (the same times give the same pose). `any`: some track plays. Inline in the
// frame's step: every skeleton comes here every frame.
[[gnu::always_inline]] inline void SkeletonAnimation::ApplyPose(bool same, bool any) {
    if (!same) {
        anim_detail::Bone* bones = _bones.data();
        // Only keyed bones are ever posed, so only theirs are set back to no offset; and only
        // when the clips played changed, as the same clips set the same channels again.
        if (!_clipsPosed) {
            for (uint32_t i : _animated) bones[i].pose = anim_detail::Bone::kNoOffset;
        }
        for (anim_detail::Track& t : _tracks) {
            if (!t.clip) continue;
            const float time = static_cast<float>(t.time);
            t.posedTime = time;
            for (const BoneTimeline& line : t.clip->timelines) {
                if (static_cast<size_t>(line.channel) >= anim_detail::Bone::kChannels) continue;
                bones[static_cast<size_t>(line.bone)].Channel(line.channel) = line.Sample(time);
            }
        }
        _poseValid = true;
        _clipsPosed = true;
    }
    if (any) WriteBones();
}

// Every keyed bone is written while a track plays, held pose or not: whatever moved it in the
// meantime is put back (a transform takes a value it already has for nothing).
[[gnu::always_inline]] inline void SkeletonAnimation::WriteBones() {
    if (_resolvedAt != Object::DestroyedCount()) ResolveBones();
    anim_detail::Bone* bones = _bones.data();
    for (uint32_t i : _animated) {
        anim_detail::Bone& b = bones[i];
        Transform* tr = b.transform;
        if (!tr) continue;
        tr->SetLocalPosition({b.restPosition.x + b.Channel(BoneChannel::X),
                              b.restPosition.y + b.Channel(BoneChannel::Y), b.restPosition.z});
        tr->SetLocalRotation(b.restRotation + b.Channel(BoneChannel::Rotation));
        tr->SetLocalScale({b.restScale.x * b.Channel(BoneChannel::ScaleX),
                           b.restScale.y * b.Channel(BoneChannel::ScaleY), b.restScale.z});
        if (b.alpha) *b.alpha = b.restAlpha * b.Channel(BoneChannel::Alpha);
    }
}

// The alpha goes to the bone's renderer, else its group, else its graphic: the first of them
// still there.
void SkeletonAnimation::ResolveBones() {
    _resolvedAt = Object::DestroyedCount();
    for (uint32_t i : _animated) {
        anim_detail::Bone& b = _bones[i];
        GameObject* go = b.object.Get();
        b.transform = go ? &go->transform() : nullptr;
        b.alpha = nullptr;
        if (!go) continue;
        if (auto* sprite = static_cast<SpriteRenderer*>(b.sprite.Get())) {
            b.alpha = &sprite->color.a;
        } else if (auto* group = static_cast<OpacityGroup*>(b.group.Get())) {
            b.alpha = &group->alpha;
        } else if (auto* graphic = static_cast<Graphic*>(b.graphic.Get())) {
            b.alpha = &graphic->color.a;
        }
    }
}

void SkeletonAnimation::Awake() {
    Bind();
}

void SkeletonAnimation::OnEnable() {
    Registry& r = R();
    if (!r.hooked) {
        r.hooked = true;
        Engine::AddHook(Phase::Animate, [] { SkeletonAnimation::AdvanceAll(); });
    }
    r.live.push_back(this);
    r.changed = true;
}

void SkeletonAnimation::OnDisable() {
    Registry& r = R();
    r.live.erase(std::remove(r.live.begin(), r.live.end(), this), r.live.end());
    r.changed = true;
}

void SkeletonAnimation::Bind() {
    if (_bound == skeletonData) return;
    _bound = skeletonData;
    _bones.clear();
    _animated.clear();
    _tracks.clear();  // their clips belonged to the old data
    _poseValid = _clipsPosed = false;
    _resolvedAt = UINT64_MAX;
    if (!_bound) return;
    const auto& bones = _bound->bones();
    _bones.resize(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        const BoneData& d = bones[i];
        anim_detail::Bone& b = _bones[i];
        GameObject* go = FindDescendant(transform(), d.name);
        if (!go) {
            Transform* parent = &transform();
            int p = d.parent.empty() ? -1 : _bound->FindBone(d.parent);
            if (p >= 0 && _bones[static_cast<size_t>(p)].object) {
                parent = &_bones[static_cast<size_t>(p)].object->transform();
            }
            go = GameObject::Create(d.name);
            go->transform().SetParent(parent, false);
            go->transform().SetLocalPosition({d.position.x, d.position.y, 0.0f});
            go->transform().SetLocalRotation(d.rotation);
            go->transform().SetLocalScale({d.scale.x, d.scale.y, 1.0f});
        }
        b.object = Handle<GameObject>(go);
        b.restPosition = go->transform().localPosition();
        b.restRotation = go->transform().localRotation();
        b.restScale = go->transform().localScale();
        if (auto* sprite = go->GetComponent<SpriteRenderer>()) {
            b.sprite = Handle<Component>(sprite);
            b.restAlpha = sprite->color.a;
        } else if (auto* group = go->GetComponent<OpacityGroup>()) {
            b.group = Handle<Component>(group);
            b.restAlpha = group->alpha;
        } else if (auto* graphic = go->GetComponent<Graphic>()) {
            b.graphic = Handle<Component>(graphic);
            b.restAlpha = graphic->color.a;
        }
    }
    for (const auto& [name, clip] : _bound->animations()) {
        for (const BoneTimeline& line : clip.timelines) {
            if (line.bone >= 0 && static_cast<size_t>(line.bone) < _bones.size()) {
                _bones[static_cast<size_t>(line.bone)].animated = true;
            }
        }
    }
    for (size_t i = 0; i < _bones.size(); ++i) {
        if (_bones[i].animated) _animated.push_back(static_cast<uint32_t>(i));
    }
}

GameObject* SkeletonAnimation::FindBone(std::string_view name) {
    Bind();
    int i = _bound ? _bound->FindBone(name) : -1;
    return i < 0 ? nullptr : _bones[static_cast<size_t>(i)].object.Get();
}

bool SkeletonAnimation::HasAnimation(std::string_view name) const {
    return skeletonData && skeletonData->FindAnimation(name);
}

TrackEntry SkeletonAnimation::SetAnimation(int track, std::string_view name, bool loop) {
    Bind();
    const AnimationClip* clip = _bound ? _bound->FindAnimation(name) : nullptr;
    if (!clip || track < 0) {
        spdlog::error("'{}' cannot play animation '{}' on track {}", gameObject().name(), name,
                      track);
        return {};
    }
    if (static_cast<size_t>(track) >= _tracks.size()) {
        _tracks.resize(static_cast<size_t>(track) + 1);
        _pending.reserve(_tracks.size() * 2);  // steps fill it: keep them off the heap
    }
    anim_detail::Track& t = _tracks[static_cast<size_t>(track)];
    t.clip = clip;
    t.loop = loop;
    t.completed = false;
    t.time = 0.0;
    t.setOnFrame = Time::frameCount();
    t.serial = _nextSerial++;
    if (_nextSerial == 0) _nextSerial = 1;
    t.onComplete = nullptr;
    _poseValid = _clipsPosed = false;
    ApplyPose(false, true);
    return TrackEntry(this, track, t.serial);
}

TrackEntry SkeletonAnimation::GetCurrent(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= _tracks.size()) return {};
    const anim_detail::Track& t = _tracks[static_cast<size_t>(track)];
    if (!t.clip) return {};
    return TrackEntry(const_cast<SkeletonAnimation*>(this), track, t.serial);
}

const std::string& SkeletonAnimation::CurrentAnimationName(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= _tracks.size()) return Empty();
    const anim_detail::Track& t = _tracks[static_cast<size_t>(track)];
    return t.clip ? t.clip->name : Empty();
}

void SkeletonAnimation::ClearTrack(int track) {
    if (track < 0 || static_cast<size_t>(track) >= _tracks.size()) return;
    anim_detail::Track& t = _tracks[static_cast<size_t>(track)];
    t.clip = nullptr;
    t.onComplete = nullptr;
    t.serial = 0;
    _poseValid = _clipsPosed = false;
}

void SkeletonAnimation::ClearTracks() {
    for (size_t i = 0; i < _tracks.size(); ++i) ClearTrack(static_cast<int>(i));
}

void SkeletonAnimation::Step(double seconds) {
    if (_bound != skeletonData) Bind();
    if (!_bound || _tracks.empty()) return;
    const uint64_t frame = Time::frameCount();
    _pending.clear();
    bool same = _poseValid;
    bool any = false;
    anim_detail::Track* const first = _tracks.data();
    anim_detail::Track* const end = first + _tracks.size();
    for (anim_detail::Track* at = first; at != end; ++at) {
        anim_detail::Track& t = *at;
        if (!t.clip) continue;
        any = true;
        if (t.setOnFrame < frame) {
            const double duration = t.clip->duration;
            if (t.loop) {
                t.time += seconds;
                if (duration <= 0.0) {
                    t.time = 0.0;
                    if (seconds > 0.0) _pending.push_back({static_cast<int>(at - first), t.serial});
                } else {
                    // Each loop end is reported, even when one step spans several.
                    while (t.time + 1e-6 >= duration) {
                        t.time -= duration;
                        _pending.push_back({static_cast<int>(at - first), t.serial});
                    }
                    if (t.time < 0.0) t.time = 0.0;
                }
            } else if (!t.completed) {
                t.time += seconds;
                if (t.time + 1e-6 >= duration) {
                    t.time = duration;
                    t.completed = true;
                    _pending.push_back({static_cast<int>(at - first), t.serial});
                }
            }
        }
        same = same && SameTime(static_cast<float>(t.time), t.posedTime);
    }
    ApplyPose(same, any);
    // Completions may set animations (here or elsewhere): look each entry up afresh.
    for (size_t i = 0; i < _pending.size(); ++i)
        RunCompletion(_pending[i].track, _pending[i].serial);
}

void SkeletonAnimation::RunCompletion(int track, uint32_t serial) {
    auto index = static_cast<size_t>(track);
    if (index >= _tracks.size() || _tracks[index].serial != serial || !_tracks[index].clip) return;
    if (!_tracks[index].onComplete) return;
    // Called from a local: the callback may replace this very entry (and its callback).
    auto callback = std::move(_tracks[index].onComplete);
    _tracks[index].onComplete = nullptr;
    callback(TrackEntry(this, track, serial));
    if (index < _tracks.size() && _tracks[index].serial == serial && !_tracks[index].onComplete) {
        _tracks[index].onComplete = std::move(callback);
    }
}

void SkeletonAnimation::AdvanceAll() {
    Registry& r = R();
    if (r.changed) {
        r.changed = false;
        r.walk = r.live;
        r.walkHandles.clear();
        for (SkeletonAnimation* a : r.live) r.walkHandles.push_back(Handle<SkeletonAnimation>(a));
    }
    const double scaled = Time::deltaTime();
    const double real = Time::unscaledDeltaTime();
    // As the walk starts its list is `live` itself, so every pointer in it is good. Completions
    // may enable, disable or destroy skeletons, and each of those bumps the state generation:
    // from then on the skeletons left are looked up by their handles, as they may be gone.
    const uint64_t generation = Component::stateGeneration;
    const size_t count = r.walk.size();
    for (size_t i = 0; i < count; ++i) {
        SkeletonAnimation* a = r.walk[i];
        if (Component::stateGeneration != generation && !(a = r.walkHandles[i].Get())) continue;
        // isActiveAndEnabled, inlined: asked of every skeleton every frame.
        if (!a->enabled() || a->destroyed() || !a->gameObject().activeInHierarchy()) continue;
        a->Step((a->unscaledTime ? real : scaled) * static_cast<double>(a->timeScale));
    }
}

}  // namespace engine
