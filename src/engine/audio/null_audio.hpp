#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace engine {

// What a null backend was asked to do, in order.
struct AudioEvent {
    enum class Kind { Play, Stop };
    Kind kind = Kind::Play;
    std::string clip;  // the clip's name
    bool loop = false;
    float volume = 1.0f;  // the voice's own volume, before the master volume
    VoiceId voice = kNoVoice;
    double time = 0.0;  // seconds of Advance() since the backend was made
};

// Plays nothing, but checks clip files as the real backend would, keeps each voice's place in
// its clip as time is advanced, and records every start and stop. Runs --headless and tests.
// The record keeps the latest kKeptEvents events: a headless game may run for days.
class NullAudio final : public AudioBackend {
public:
    static constexpr size_t kKeptEvents = 1024;

    std::shared_ptr<const AudioClip> LoadClip(const std::filesystem::path& file) override;
    void Stop(VoiceId voice) override;
    void StopAll() override;
    bool IsPlaying(VoiceId voice) const override;
    void SetVoiceVolume(VoiceId voice, float volume) override;
    void Advance(double realSeconds) override;
    bool silent() const override { return true; }

    const std::vector<AudioEvent>& events() const { return _events; }
    void ClearEvents() { _events.clear(); }
    // Names of the clips started, in order (the short form of events()).
    std::vector<std::string> played() const;
    // Seconds into its clip of a playing voice (wrapped for loops); -1 when not playing.
    double position(VoiceId voice) const;
    float voiceVolume(VoiceId voice) const;
    int playingCount() const { return static_cast<int>(_voices.size()); }
    float masterGain() const { return _masterGain; }

protected:
    VoiceId StartVoice(const AudioClip& clip, float volume, bool loop) override;
    void ApplyMasterGain(float gain) override { _masterGain = gain; }

private:
    struct Voice {
        VoiceId id;
        std::string clip;
        double length;
        bool loop;
        float volume;
        double position;
    };
    const Voice* Find(VoiceId voice) const;
    void Record(AudioEvent::Kind kind, const Voice& v);

    std::vector<Voice> _voices;
    std::vector<AudioEvent> _events;
    VoiceId _nextVoice = 1;
    double _time = 0.0;
    float _masterGain = 1.0f;
};

}  // namespace engine
