/*
 * Simulates playback with a list of voices whose positions move only in Advance, which also
 * removes those that have run out. Starts and explicit stops go into an event log stamped with the
 * time advanced so far, while a voice that ends by itself leaves no event. Lookups go by id, so an
 * ended voice is simply not found.
 */
#include "engine/audio/null_audio.hpp"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/audio/ogg_file.hpp"
#include "engine/audio/wav_file.hpp"

namespace engine {

std::shared_ptr<const AudioClip> NullAudio::LoadClip(const std::filesystem::path& file) {
    std::string why;
    std::optional<double> seconds;
    if (file.extension() == ".ogg") {
        if (auto info = ReadOggInfo(file, &why)) seconds = info->seconds();
    } else if (auto info = ReadWavInfo(file, &why)) {
        seconds = info->seconds();
    }
    if (!seconds) {
        spdlog::error("cannot load sound {}: {}", file.string(), why);
        return nullptr;
    }
    return std::make_shared<AudioClip>(file.stem().string(), file, *seconds);
}

VoiceId NullAudio::StartVoice(const AudioClip& clip, float volume, bool loop) {
    _voices.push_back({_nextVoice++, clip.name(), clip.length(), loop, volume, 0.0});
    Record(AudioEvent::Kind::Play, _voices.back());
    // A clip of no length is over at once, as on a real mixer.
    if (!loop && clip.length() <= 0.0) {
        // The id is copied before pop_back destroys the voice. The caller gets a real id and the
        // log keeps its Play event, though IsPlaying is already false.
        const VoiceId id = _voices.back().id;
        _voices.pop_back();
        return id;
    }
    return _voices.back().id;
}

void NullAudio::Stop(VoiceId voice) {
    auto it = std::find_if(_voices.begin(), _voices.end(),
                           [voice](const Voice& v) { return v.id == voice; });
    if (it == _voices.end()) return;
    // Recorded before the erase, because Record reads the voice through this iterator.
    Record(AudioEvent::Kind::Stop, *it);
    _voices.erase(it);
}

void NullAudio::StopAll() {
    for (const Voice& v : _voices) Record(AudioEvent::Kind::Stop, v);
    _voices.clear();
}

bool NullAudio::IsPlaying(VoiceId voice) const {
    return Find(voice) != nullptr;
}

void NullAudio::SetVoiceVolume(VoiceId voice, float volume) {
    for (Voice& v : _voices) {
        if (v.id == voice) v.volume = std::clamp(volume, 0.0f, 1.0f);
    }
}

void NullAudio::Advance(double realSeconds) {
    _time += realSeconds;
    for (Voice& v : _voices) v.position += realSeconds;
    // A 1.0 s voice at 0.9 reaches 1.1 after a 0.2 s step and goes; a loop stays and its position
    // keeps growing past the length.
    std::erase_if(_voices, [](const Voice& v) { return !v.loop && v.position >= v.length; });
}

std::vector<std::string> NullAudio::played() const {
    std::vector<std::string> names;
    for (const AudioEvent& e : _events) {
        if (e.kind == AudioEvent::Kind::Play) names.push_back(e.clip);
    }
    return names;
}

double NullAudio::position(VoiceId voice) const {
    const Voice* v = Find(voice);
    if (!v) return -1.0;
    // A 2 s loop advanced by 5 s reports 1. The length check keeps fmod from dividing by zero,
    // which would give NaN.
    return v->loop && v->length > 0.0 ? std::fmod(v->position, v->length) : v->position;
}

float NullAudio::voiceVolume(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v ? v->volume : 0.0f;
}

const NullAudio::Voice* NullAudio::Find(VoiceId voice) const {
    for (const Voice& v : _voices) {
        // Points into _voices, so it holds only until a voice is added or removed.
        if (v.id == voice) return &v;
    }
    return nullptr;
}

void NullAudio::Record(AudioEvent::Kind kind, const Voice& v) {
    // Dropping the older half at once keeps the cost of a record constant on average.
    if (_events.size() >= 2 * kKeptEvents) {
        // At 2048 events the oldest 1024 go, and the push below makes 1025.
        _events.erase(_events.begin(), _events.end() - static_cast<std::ptrdiff_t>(kKeptEvents));
    }
    _events.push_back({kind, v.clip, v.loop, v.volume, v.id, _time});
}

std::unique_ptr<AudioBackend> MakeNullAudio() {
    return std::make_unique<NullAudio>();
}

}  // namespace engine
