/*
 * Builds skeleton data, either key by key from code or by reading JSON, and turns curve and
 * channel names into their enumerators. Load fetches a text resource, hands it to Parse and caches
 * the result by path. Parse adds the bones first and the animations second, because timelines
 * refer to bones by index. Both ways of building go through AddBone, AddAnimation and
 * AnimationClip::Key, and Key keeps the keys in the time order that sampling relies on. Malformed
 * input gives a null result with a reason, not half-built data.
 */
#include "engine/anim/skeleton_data.hpp"

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

#include "engine/assets/resources.hpp"

namespace engine {
namespace {

struct ChannelName {
    const char* name;
    BoneChannel channel;
};

// These spellings are the JSON format itself and are matched exactly, case included, so changing
// one stops existing skeletons from parsing.
constexpr ChannelName kChannels[] = {
    {"x", BoneChannel::X},
    {"y", BoneChannel::Y},
    {"rotation", BoneChannel::Rotation},
    {"scaleX", BoneChannel::ScaleX},
    {"scaleY", BoneChannel::ScaleY},
    {"alpha", BoneChannel::Alpha},
};

// Returns a pointer into the constant table, so null can stand for an unknown name and a found
// result stays valid for the whole run.
const BoneChannel* ChannelByName(std::string_view name) {
    for (const auto& c : kChannels) {
        if (name == c.name) return &c.channel;
    }
    return nullptr;
}

struct EaseName {
    const char* name;
    Ease ease;
};

constexpr EaseName kEases[] = {
    {"linear", Ease::Linear},         {"inQuad", Ease::InQuad},
    {"outQuad", Ease::OutQuad},       {"inOutQuad", Ease::InOutQuad},
    {"inCubic", Ease::InCubic},       {"outCubic", Ease::OutCubic},
    {"inOutCubic", Ease::InOutCubic}, {"inOutSine", Ease::InOutSine},
    {"inBack", Ease::InBack},         {"outBack", Ease::OutBack},
    {"outBounce", Ease::OutBounce},   {"outElastic", Ease::OutElastic},
};

// Only a missing key gives the fallback. A key that is present with another type, JSON null
// included, throws, and Parse's catch turns the message into its error.
float Number(const nlohmann::json& object, const char* key, float fallback) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_number()) throw std::runtime_error(std::string("'") + key + "' is not a number");
    return it->get<float>();
}

}  // namespace

const Ease* EaseByName(std::string_view name) {
    for (const auto& e : kEases) {
        if (name == e.name) return &e.ease;
    }
    return nullptr;
}

// Keeps one timeline per bone and channel, with its keys sorted and no two at the same time. With
// keys at 0 and 1, adding 0.5 puts it between them; adding 0.5 again overwrites its value and
// curve.
AnimationClip& AnimationClip::Key(int bone, BoneChannel channel, float time, float value,
                                  Ease ease) {
    // A key at -0.2 lands on 0 and replaces one already there.
    if (time < 0.0f) time = 0.0f;
    auto line = std::find_if(timelines.begin(), timelines.end(), [&](const BoneTimeline& t) {
        return t.bone == bone && t.channel == channel;
    });
    if (line == timelines.end()) {
        timelines.push_back(BoneTimeline{bone, channel, {}});
        // push_back may move the storage, so the iterator is taken afresh.
        line = timelines.end() - 1;
    }
    auto& keys = line->keys;
    // Finds the first key not earlier than `time`: either the one to replace or the place to
    // insert before.
    auto at = std::lower_bound(keys.begin(), keys.end(), time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (at != keys.end() && at->time == time) {
        at->value = value;
        at->ease = ease;
    } else {
        keys.insert(at, Keyframe{time, value, ease});
    }
    // The duration only grows here: a 1 second clip given a key at 1.5 lasts 1.5, while a key at
    // 0.5 leaves it at 1.
    duration = std::max(duration, time);
    return *this;
}

// The index is the bone's position in the list. Bones are only ever appended, so indices held by
// timelines stay right. Duplicate names and parent order are not checked here; Parse does that
// itself.
int SkeletonData::AddBone(BoneData bone) {
    _bones.push_back(std::move(bone));
    return static_cast<int>(_bones.size()) - 1;
}

int SkeletonData::FindBone(std::string_view name) const {
    for (size_t i = 0; i < _bones.size(); ++i) {
        if (_bones[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Reusing a name empties the existing clip in place. The map's nodes don't move, so the returned
// reference survives adding further animations.
AnimationClip& SkeletonData::AddAnimation(const std::string& name, float duration) {
    AnimationClip& clip = _animations[name];
    clip.name = name;
    clip.duration = std::max(0.0f, duration);
    clip.timelines.clear();
    return clip;
}

const AnimationClip* SkeletonData::FindAnimation(std::string_view name) const {
    auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : &it->second;
}

// Every failure drops the data built so far and returns null. `error` may be null, and is left
// untouched on success.
std::shared_ptr<SkeletonData> SkeletonData::Parse(std::string_view text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<SkeletonData> {
        if (error) *error = why;
        return nullptr;
    };
    // With exceptions turned off, a syntax error comes back as a discarded value.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
    auto data = std::make_shared<SkeletonData>();
    try {
        if (auto bones = doc.find("bones"); bones != doc.end()) {
            if (!bones->is_array()) return fail("'bones' is not a list");
            for (const auto& b : *bones) {
                if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) {
                    return fail("a bone has no name");
                }
                BoneData bone;
                bone.name = b["name"].get<std::string>();
                if (data->FindBone(bone.name) >= 0) return fail("bone '" + bone.name + "' twice");
                if (auto p = b.find("parent"); p != b.end() && !p->is_null()) {
                    if (!p->is_string()) return fail("parent of '" + bone.name + "'");
                    bone.parent = p->get<std::string>();
                    // The bone itself is not in the list yet, so this also rules out a bone being
                    // its own parent and any cycle of parents.
                    if (data->FindBone(bone.parent) < 0) {
                        return fail("bone '" + bone.name + "' comes before its parent '" +
                                    bone.parent + "'");
                    }
                }
                bone.position = {Number(b, "x", 0.0f), Number(b, "y", 0.0f)};
                bone.rotation = Number(b, "rotation", 0.0f);
                bone.scale = {Number(b, "scaleX", 1.0f), Number(b, "scaleY", 1.0f)};
                bone.alpha = Number(b, "alpha", 1.0f);
                data->AddBone(std::move(bone));
            }
        }
        if (auto anims = doc.find("animations"); anims != doc.end()) {
            if (!anims->is_object()) return fail("'animations' is not an object");
            for (const auto& [name, a] : anims->items()) {
                if (!a.is_object()) return fail("animation '" + name + "' is not an object");
                float duration = Number(a, "duration", 0.0f);
                // AddAnimation would quietly raise a negative duration to 0, so it has to be
                // caught before that call.
                if (duration < 0.0f)
                    return fail("animation '" + name + "' has a negative duration");
                AnimationClip& clip = data->AddAnimation(name, duration);
                auto bones = a.find("bones");
                // An animation without bones is kept, with its duration and no timelines.
                if (bones == a.end()) continue;
                if (!bones->is_object()) return fail("bones of '" + name + "'");
                for (const auto& [boneName, channels] : bones->items()) {
                    int bone = data->FindBone(boneName);
                    if (bone < 0)
                        return fail("'" + name + "' moves unknown bone '" + boneName + "'");
                    if (!channels.is_object()) return fail("channels of '" + boneName + "'");
                    for (const auto& [channelName, keys] : channels.items()) {
                        const BoneChannel* channel = ChannelByName(channelName);
                        if (!channel) return fail("unknown channel '" + channelName + "'");
                        if (!keys.is_array() || keys.empty()) {
                            return fail("keys of '" + boneName + "." + channelName + "'");
                        }
                        // Keys may be listed in any order, since Key sorts them; of two at the
                        // same time the later one in the list wins.
                        for (const auto& k : keys) {
                            const std::string where = "'" + boneName + "." + channelName + "'";
                            // The size and type tests come first, so the time is read only once it
                            // is known to be a number. [0.5, 10] and [0.5, 10, "outQuad"] both
                            // pass.
                            if (!k.is_array() || k.size() < 2 || k.size() > 3 ||
                                !k[0].is_number() || !k[1].is_number() ||
                                k[0].get<float>() < 0.0f) {
                                return fail("a key of " + where +
                                            " is not [time >= 0, value, curve?]");
                            }
                            Ease ease = Ease::Linear;
                            if (k.size() == 3) {
                                // A third element that isn't a string is reported the same way as
                                // an unknown curve name.
                                const Ease* named = k[2].is_string()
                                                        ? EaseByName(k[2].get<std::string>())
                                                        : nullptr;
                                if (!named) return fail("unknown curve in a key of " + where);
                                ease = *named;
                            }
                            clip.Key(bone, *channel, k[0].get<float>(), k[1].get<float>(), ease);
                        }
                    }
                }
            }
        }
    } catch (const std::exception& ex) {
        return fail(ex.what());
    }
    return data;
}

// The cache keeps a reference to each skeleton for the rest of the run, so later calls with the
// same path share one object. Failures are not cached: the next call reads the resource and logs
// again.
std::shared_ptr<const SkeletonData> SkeletonData::Load(std::string_view path) {
    static auto* cache =
        new std::map<std::string, std::shared_ptr<const SkeletonData>, std::less<>>();
    if (auto it = cache->find(path); it != cache->end()) return it->second;
    std::optional<std::string> text = Resources::LoadText(path);
    if (!text) {
        spdlog::error("no skeleton at '{}'", path);
        return nullptr;
    }
    std::string error;
    std::shared_ptr<const SkeletonData> data = Parse(*text, &error);
    if (!data) {
        spdlog::error("skeleton '{}' is malformed: {}", path, error);
        return nullptr;
    }
    cache->emplace(std::string(path), data);
    return data;
}

}  // namespace engine
