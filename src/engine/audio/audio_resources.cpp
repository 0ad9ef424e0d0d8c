#include "engine/audio/audio_resources.hpp"

#include <map>
#include <string>

#include <spdlog/spdlog.h>

#include "engine/assets/resources.hpp"
#include "engine/audio/audio_backend.hpp"

namespace engine {

namespace {

struct CachedClip {
    std::weak_ptr<const AudioClip> clip;
    int generation = -1;  // the backend that decoded it
};

std::map<std::string, CachedClip, std::less<>>& Cache() {
    static std::map<std::string, CachedClip, std::less<>> cache;
    return cache;
}

}  // namespace

std::shared_ptr<const AudioClip> LoadAudioClip(std::string_view path) {
    auto it = Cache().find(path);
    if (it != Cache().end() && it->second.generation == AudioBackend::generation()) {
        if (auto clip = it->second.clip.lock()) return clip;
    }
    const auto file = Resources::ResolveAudio(path);
    if (!file) {
        spdlog::error("no sound resource '{}'", path);
        return nullptr;
    }
    auto clip = AudioBackend::current().LoadClip(*file);
    if (clip) Cache()[std::string(path)] = {clip, AudioBackend::generation()};
    return clip;
}

}  // namespace engine
