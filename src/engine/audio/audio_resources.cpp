#include "engine/audio/audio_resources.hpp"

#include <map>
#include <string>

#include <spdlog/spdlog.h>

#include "engine/assets/resources.hpp"
#include "engine/audio/audio_backend.hpp"

// The web build may have no threads: there, every clip is read when it is loaded.
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#include <chrono>
#include <future>

#include "engine/platform/load_threads.hpp"
#define NIGHTSHIFT_LOAD_THREADS 1
#endif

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

#ifdef NIGHTSHIFT_LOAD_THREADS
// A clip being read on a load thread, by the backend of `generation`.
struct ReadingClip {
    std::future<std::shared_ptr<const AudioClip>> clip;
    int generation = -1;
};

std::map<std::string, ReadingClip, std::less<>>& Reading() {
    static std::map<std::string, ReadingClip, std::less<>> reading;
    return reading;
}
#endif

std::shared_ptr<const AudioClip> Cached(std::string_view path) {
    auto it = Cache().find(path);
    if (it != Cache().end() && it->second.generation == AudioBackend::generation()) {
        return it->second.clip.lock();
    }
    return nullptr;
}

}  // namespace

void PrefetchAudioClip(std::string_view path) {
#ifdef NIGHTSHIFT_LOAD_THREADS
    if (!Resources::backgroundLoading() || Cached(path) || AudioClipReading(path)) return;
    const auto file = Resources::ResolveAudio(path);
    if (!file) return;  // said when it is loaded
    // The backend reads and converts the file without touching what is playing.
    AudioBackend* backend = &AudioBackend::current();
    Reading()[std::string(path)] = {
        RunOnLoadThread([backend, f = *file]() -> std::shared_ptr<const AudioClip> {
            return backend->LoadClip(f);
        }),
        AudioBackend::generation()};
#else
    (void)path;
#endif
}

bool AudioClipReading(std::string_view path) {
#ifdef NIGHTSHIFT_LOAD_THREADS
    auto it = Reading().find(path);
    return it != Reading().end() &&
           it->second.clip.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
#else
    (void)path;
    return false;
#endif
}

void DropAudioReads() {
#ifdef NIGHTSHIFT_LOAD_THREADS
    for (auto& [path, reading] : Reading()) {
        if (reading.clip.valid()) reading.clip.wait();
    }
    Reading().clear();
#endif
}

std::shared_ptr<const AudioClip> LoadAudioClip(std::string_view path) {
#ifdef NIGHTSHIFT_LOAD_THREADS
    if (auto it = Reading().find(path); it != Reading().end()) {
        ReadingClip reading = std::move(it->second);
        Reading().erase(it);
        auto clip = reading.clip.get();
        // Read by a backend that has gone since: read again below.
        if (reading.generation == AudioBackend::generation()) {
            if (clip) Cache()[std::string(path)] = {clip, reading.generation};
            if (clip) return clip;
        }
    }
#endif
    if (auto clip = Cached(path)) return clip;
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
