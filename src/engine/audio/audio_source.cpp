/*
 * Holds the id of one main voice and a list of one-shot voices, and passes stop and volume changes
 * on to the running backend. Those ids count only while the stored generation matches the
 * backend's, so starting a sound after a change of backend first drops the stale ids and takes the
 * new generation.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>

namespace engine {

AudioSource::~AudioSource() {
    Stop();
}

bool AudioSource::VoicesAreCurrent() const {
    return _generation == AudioBackend::generation();
}

void AudioSource::SetVolume(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
    // The volume is already stored, so the next sound started picks it up.
    if (!VoicesAreCurrent()) return;
    AudioBackend& audio = AudioBackend::current();
    audio.SetVoiceVolume(_voice, EffectiveVolume(1.0f));
    for (const auto& [voice, scale] : _oneShots)
        audio.SetVoiceVolume(voice, EffectiveVolume(scale));
}

void AudioSource::SetMute(bool mute) {
    _mute = mute;
    // Sends the unchanged volume again so that sounding voices take up the mute, or get their own
    // scales back.
    SetVolume(_volume);
}

void AudioSource::Play() {
    if (!_clip) return;
    AudioBackend& audio = AudioBackend::current();
    if (VoicesAreCurrent()) {
        audio.Stop(_voice);
    } else {
        // Another backend may number its voices from 1 again, so an old id could name a different
        // sound.
        _oneShots.clear();
        _generation = AudioBackend::generation();
    }
    _voice = audio.Play(*_clip, EffectiveVolume(1.0f), _loop);
}

void AudioSource::Stop() {
    if (VoicesAreCurrent()) {
        AudioBackend& audio = AudioBackend::current();
        audio.Stop(_voice);
        for (const auto& entry : _oneShots) audio.Stop(entry.first);
    }
    _voice = kNoVoice;
    _oneShots.clear();
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
    AudioBackend& audio = AudioBackend::current();
    if (!VoicesAreCurrent()) {
        _voice = kNoVoice;
        _oneShots.clear();
        _generation = AudioBackend::generation();
    }
    // Forget the one-shots that have ended so the list stays as short as what is sounding.
    std::erase_if(_oneShots, [&](const auto& entry) { return !audio.IsPlaying(entry.first); });
    const float scale = std::clamp(volumeScale, 0.0f, 1.0f);
    const VoiceId voice = audio.Play(clip, EffectiveVolume(scale), false);
    // The scale is kept, not the product: 0.5 at volume 0.5 starts at 0.25, and SetVolume(1) then
    // gives 0.5.
    if (voice != kNoVoice) _oneShots.emplace_back(voice, scale);
}

bool AudioSource::isPlaying() const {
    return VoicesAreCurrent() && AudioBackend::current().IsPlaying(_voice);
}

}  // namespace engine
