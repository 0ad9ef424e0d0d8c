#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace engine {

// One clip playing on the mixer. Ids are never reused while a backend lives, so an id kept
// after its sound ended can never stop or change a newer sound.
using VoiceId = std::uint64_t;
inline constexpr VoiceId kNoVoice = 0;

// The sound output: loads clips and mixes any number of voices over a master volume. Voices
// are started through Play(), which also tells every play listener, whatever the backend, so a
// trace sees each sound the game plays (also when muted or silent).
class AudioBackend {
public:
    using PlayListener = std::function<void(const AudioClip& clip, bool loop)>;

    virtual ~AudioBackend() = default;

    // Loads a WAV file (held whole in memory, for effects) or an Ogg Vorbis file (streamed from
    // the file as it plays, for music; one plays at a time, a newer one taking over). Null,
    // with one log line, when the file is missing or cannot be decoded.
    virtual std::shared_ptr<const AudioClip> LoadClip(const std::filesystem::path& file) = 0;

    // Starts `clip` at `volume` (0..1), repeating until stopped when `loop` is set. Returns
    // kNoVoice when nothing could start (no free voice, or a clip of another backend).
    VoiceId Play(const AudioClip& clip, float volume, bool loop);
    virtual void Stop(VoiceId voice) = 0;
    virtual void StopAll() = 0;
    // False once the voice has ended or been stopped; a looping voice plays until stopped.
    virtual bool IsPlaying(VoiceId voice) const = 0;
    virtual void SetVoiceVolume(VoiceId voice, float volume) = 0;

    // Master volume (0..1) and mute, over every voice; a muted backend keeps playing silently.
    void SetMasterVolume(float volume);
    float masterVolume() const { return _masterVolume; }
    void SetMuted(bool muted);
    bool muted() const { return _muted; }

    // Moves time on for the voices. Once a backend has been installed, the frame loop calls
    // this on the running one every frame with the real (unscaled) frame time.
    virtual void Advance(double realSeconds) { (void)realSeconds; }
    // True when no sound reaches a speaker (null backend, or no device could be opened).
    virtual bool silent() const = 0;

    int AddPlayListener(PlayListener listener);
    void RemovePlayListener(int id);

    // The running backend. Until one is installed this is a silent null backend, so callers
    // never need to check.
    static AudioBackend& current();
    // Makes `backend` the running one (null puts back the built-in silent one) and returns the
    // one it replaces. Clips stay valid but only play on the backend that loaded them.
    static std::unique_ptr<AudioBackend> Install(std::unique_ptr<AudioBackend> backend);
    // Counts installs, so holders of voice ids can tell their voices went with an old backend.
    static int generation();

protected:
    virtual VoiceId StartVoice(const AudioClip& clip, float volume, bool loop) = 0;
    // Called when master volume or mute change; `gain` is 0 while muted.
    virtual void ApplyMasterGain(float gain) = 0;

private:
    float _masterVolume = 1.0f;
    bool _muted = false;
    int _nextListenerId = 1;
    std::vector<std::pair<int, PlayListener>> _listeners;
};

// A backend that plays nothing but keeps time and remembers what was asked of it.
std::unique_ptr<AudioBackend> MakeNullAudio();
// SDL2_mixer on the default device. When no device opens (no sound card, or
// SDL_AUDIODRIVER unset on a headless machine) it logs one line and returns a null backend.
std::unique_ptr<AudioBackend> MakeSdlAudio();

}  // namespace engine
