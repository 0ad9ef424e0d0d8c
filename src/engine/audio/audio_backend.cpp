#include "engine/audio/audio_backend.hpp"

#include <algorithm>

#include "engine/audio/audio_resources.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {

std::unique_ptr<AudioBackend>& Installed() {
    static std::unique_ptr<AudioBackend> backend;
    return backend;
}

int& Generation() {
    static int generation = 0;
    return generation;
}

// Voices keep their place in real time, so sound runs on while the game is paused. Whichever
// backend is current (the fallback too) is advanced, or its ended voices would pile up.
void EnsureAdvanced() {
    static const int advanceHook = Engine::AddHook(
        Phase::Animate, [] { AudioBackend::current().Advance(Time::unscaledDeltaTime()); });
    (void)advanceHook;
}

AudioBackend& Fallback() {
    static std::unique_ptr<AudioBackend> fallback = [] {
        EnsureAdvanced();
        return MakeNullAudio();
    }();
    return *fallback;
}

}  // namespace

VoiceId AudioBackend::Play(const AudioClip& clip, float volume, bool loop) {
    // Walk a copy: a listener may add or remove listeners.
    const auto listeners = _listeners;
    for (const auto& [id, listener] : listeners) listener(clip, loop);
    return StartVoice(clip, std::clamp(volume, 0.0f, 1.0f), loop);
}

void AudioBackend::SetMasterVolume(float volume) {
    _masterVolume = std::clamp(volume, 0.0f, 1.0f);
    ApplyMasterGain(_muted ? 0.0f : _masterVolume);
}

void AudioBackend::SetMuted(bool muted) {
    _muted = muted;
    ApplyMasterGain(_muted ? 0.0f : _masterVolume);
}

int AudioBackend::AddPlayListener(PlayListener listener) {
    const int id = _nextListenerId++;
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

void AudioBackend::RemovePlayListener(int id) {
    std::erase_if(_listeners, [id](const auto& entry) { return entry.first == id; });
}

AudioBackend& AudioBackend::current() {
    return Installed() ? *Installed() : Fallback();
}

std::unique_ptr<AudioBackend> AudioBackend::Install(std::unique_ptr<AudioBackend> backend) {
    EnsureAdvanced();
    DropAudioReads();
    std::swap(Installed(), backend);
    ++Generation();
    return backend;
}

int AudioBackend::generation() {
    return Generation();
}

}  // namespace engine
