#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/core/component.hpp"

namespace engine {

// A player of sounds on the running backend: one main clip, started with Play() (looping when
// asked), plus one-shot effects laid over it. Volume and mute apply at once to everything it is
// playing. Disabling or destroying the source stops its sounds.
class AudioSource : public Component {
public:
    ~AudioSource() override;
    void OnDisable() override { Stop(); }

    void SetClip(std::shared_ptr<const AudioClip> clip) { _clip = std::move(clip); }
    const std::shared_ptr<const AudioClip>& clip() const { return _clip; }
    // Takes effect at the next Play().
    void SetLoop(bool loop) { _loop = loop; }
    bool loop() const { return _loop; }
    void SetVolume(float volume);
    float volume() const { return _volume; }
    // A muted source goes on playing without being heard, as a mixer fader would.
    void SetMute(bool mute);
    bool mute() const { return _mute; }

    // Starts the clip from its beginning, replacing what an earlier Play() started; one-shots
    // go on. Does nothing without a clip.
    void Play();
    // Stops the clip and every one-shot still sounding.
    void Stop();
    // Plays `clip` once at volume() x volumeScale, on top of whatever the source plays.
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);
    // True while the clip started by Play() sounds.
    bool isPlaying() const;

private:
    // Voices belong to the backend that was running when they started; after another backend
    // is installed they are gone.
    bool VoicesAreCurrent() const;
    float EffectiveVolume(float scale) const { return _mute ? 0.0f : _volume * scale; }

    std::shared_ptr<const AudioClip> _clip;
    bool _loop = false;
    float _volume = 1.0f;
    bool _mute = false;
    VoiceId _voice = kNoVoice;
    std::vector<std::pair<VoiceId, float>> _oneShots;  // voice and its volume scale
    int _generation = -1;
};

}  // namespace engine
