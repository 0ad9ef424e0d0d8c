// The SDL2_mixer backend. The only file of the audio layer that sees SDL.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>

#include <spdlog/spdlog.h>

#include "engine/audio/audio_backend.hpp"

namespace engine {

namespace {

class SdlClip final : public AudioClip {
public:
    SdlClip(std::string name, std::filesystem::path file, double length, Mix_Chunk* chunk)
        : AudioClip(std::move(name), std::move(file), length), _chunk(chunk) {}
    // Freeing a chunk halts every channel still playing it, so a clip may go while it sounds.
    ~SdlClip() override { Mix_FreeChunk(_chunk); }
    Mix_Chunk* chunk() const { return _chunk; }

private:
    Mix_Chunk* _chunk;
};

// Music streams from its file as it plays instead of being decoded whole into memory (100
// seconds of it would take 17 MB at the mixer's rate).
class SdlMusicClip final : public AudioClip {
public:
    SdlMusicClip(std::string name, std::filesystem::path file, double length, Mix_Music* music)
        : AudioClip(std::move(name), std::move(file), length), _music(music) {}
    // Freeing music that plays halts it first.
    ~SdlMusicClip() override { Mix_FreeMusic(_music); }
    Mix_Music* music() const { return _music; }

private:
    Mix_Music* _music;
};

int ToMixVolume(float v) {
    return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

class SdlAudio final : public AudioBackend {
public:
    // Enough for every effect of a busy moment over the music.
    static constexpr int kChannels = 32;
    // A voice id keeps its channel in the low bits and a serial above them.
    static constexpr int kChannelBits = 6;

    SdlAudio() { Mix_AllocateChannels(kChannels); }

    ~SdlAudio() override {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::shared_ptr<const AudioClip> LoadClip(const std::filesystem::path& file) override {
        if (file.extension() == ".ogg") {
            Mix_Music* music = Mix_LoadMUS(file.string().c_str());
            if (!music) {
                spdlog::error("cannot load music {}: {}", file.string(), Mix_GetError());
                return nullptr;
            }
            const double length = std::max(0.0, Mix_MusicDuration(music));
            return std::make_shared<SdlMusicClip>(file.stem().string(), file, length, music);
        }
        Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
        if (!chunk) {
            spdlog::error("cannot load sound {}: {}", file.string(), Mix_GetError());
            return nullptr;
        }
        // The mixer converts a file to its own rate and channels in a buffer sized for the
        // conversion's widest step (about three times what the sound ends up taking, all of it
        // written): cut it down to the sound. The mixer frees it with SDL_free.
        if (chunk->allocated != 0 && chunk->alen > 0) {
            if (void* fitted = SDL_realloc(chunk->abuf, chunk->alen)) {
                chunk->abuf = static_cast<Uint8*>(fitted);
            }
        }
        int rate = 0;
        Uint16 format = 0;
        int channels = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        const double bytesPerSecond =
            static_cast<double>(rate) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
        const double length = bytesPerSecond > 0.0 ? chunk->alen / bytesPerSecond : 0.0;
        return std::make_shared<SdlClip>(file.stem().string(), file, length, chunk);
    }

    void Stop(VoiceId voice) override {
        const int ch = ChannelOf(voice);
        if (ch < 0) return;
        if (ch == kMusic) {
            Mix_HaltMusic();
        } else {
            Mix_HaltChannel(ch);
        }
        _voices[ch] = kNoVoice;
    }

    void StopAll() override {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        _voices.fill(kNoVoice);
    }

    bool IsPlaying(VoiceId voice) const override {
        const int ch = ChannelOf(voice);
        if (ch == kMusic) return Mix_PlayingMusic() != 0;
        return ch >= 0 && Mix_Playing(ch) != 0;
    }

    void SetVoiceVolume(VoiceId voice, float volume) override {
        const int ch = ChannelOf(voice);
        if (ch == kMusic) {
            _musicVolume = volume;
            ApplyMusicVolume();
        } else if (ch >= 0) {
            Mix_Volume(ch, ToMixVolume(volume));
        }
    }

    bool silent() const override { return false; }

protected:
    VoiceId StartVoice(const AudioClip& clip, float volume, bool loop) override {
        if (const auto* music = dynamic_cast<const SdlMusicClip*>(&clip)) {
            if (Mix_PlayMusic(music->music(), loop ? -1 : 0) != 0) {
                spdlog::warn("music {} could not start: {}", clip.name(), Mix_GetError());
                return kNoVoice;
            }
            _musicVolume = volume;
            ApplyMusicVolume();
            const VoiceId id = (++_serial << kChannelBits) | static_cast<VoiceId>(kMusic);
            _voices[kMusic] = id;
            return id;
        }
        const auto* sdlClip = dynamic_cast<const SdlClip*>(&clip);
        if (!sdlClip) {
            spdlog::warn("sound {} was not loaded by the SDL mixer; not played", clip.name());
            return kNoVoice;
        }
        const int ch = Mix_PlayChannel(-1, sdlClip->chunk(), loop ? -1 : 0);
        if (ch < 0 || ch >= kChannels) {
            spdlog::warn("no free voice for sound {}", clip.name());
            return kNoVoice;
        }
        Mix_Volume(ch, ToMixVolume(volume));
        const VoiceId id = (++_serial << kChannelBits) | static_cast<VoiceId>(ch);
        _voices[ch] = id;
        return id;
    }

    void ApplyMasterGain(float gain) override {
        Mix_MasterVolume(ToMixVolume(gain));
        // The mixer's master volume leaves music alone.
        _gain = gain;
        ApplyMusicVolume();
    }

private:
    // The channel still holding `voice`, or -1 once another voice has taken the channel.
    int ChannelOf(VoiceId voice) const {
        if (voice == kNoVoice) return -1;
        const int ch = static_cast<int>(voice & ((VoiceId{1} << kChannelBits) - 1));
        return ch <= kMusic && _voices[ch] == voice ? ch : -1;
    }

    void ApplyMusicVolume() { Mix_VolumeMusic(ToMixVolume(_musicVolume * _gain)); }

    // The music's voice takes the place after the effect channels.
    static constexpr int kMusic = kChannels;
    std::array<VoiceId, kChannels + 1> _voices{};
    float _musicVolume = 1.0f;
    float _gain = 1.0f;
    VoiceId _serial = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        spdlog::warn("no sound device ({}); the game runs silent", SDL_GetError());
        return MakeNullAudio();
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        spdlog::warn("no sound device ({}); the game runs silent", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return MakeNullAudio();
    }
    return std::make_unique<SdlAudio>();
}

}  // namespace engine
