// The SDL2_mixer backend. The only file of the audio layer that sees SDL.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include <spdlog/spdlog.h>

#include "engine/audio/audio_backend.hpp"
#include "engine/platform/no_session_bus_launch.hpp"

namespace engine {

namespace {

// The mixer's calls the backend makes. On the desktop (NIGHTSHIFT_MIXER_AT_RUN_TIME) the mixer
// library is opened when the first sound is read, on the load thread reading it, after the
// first frame: it brings twenty-odd libraries of its own (its MIDI, module and codec players,
// and what they link), and loading them with the program held up the home screen's start. The
// web build links it in.
#define NIGHTSHIFT_MIXER_CALLS(X)                                                          \
    X(OpenAudio) X(CloseAudio) X(QuerySpec) X(AllocateChannels) X(LoadWAV_RW) X(LoadMUS) \
    X(MusicDuration) X(FreeChunk) X(FreeMusic) X(PlayChannelTimed) X(PlayMusic)          \
    X(HaltChannel) X(HaltMusic) X(Playing) X(PlayingMusic) X(Volume) X(VolumeMusic)      \
    X(MasterVolume)

#define NIGHTSHIFT_MIXER_CALL_FIELD(name) decltype(&Mix_##name) name = nullptr;
struct MixerCalls {
    NIGHTSHIFT_MIXER_CALLS(NIGHTSHIFT_MIXER_CALL_FIELD)
};
#undef NIGHTSHIFT_MIXER_CALL_FIELD

// Filled once, by whichever thread opens the mixer first (under the backend's lock); read by
// the others only after the backend has seen it open.
MixerCalls g_mix;

// Fills g_mix; false, with one log line, when the mixer library or one of its calls is missing.
bool LoadMixerCalls() {
    static std::mutex loading;
    std::lock_guard<std::mutex> lock(loading);
    if (g_mix.OpenAudio) return true;
#ifdef NIGHTSHIFT_MIXER_AT_RUN_TIME
    // Loaded for the program's life: clips and the device hang off it.
    void* lib = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
    if (!lib) {
        spdlog::warn("no sound mixer library ({}); the game runs silent", SDL_GetError());
        return false;
    }
    MixerCalls calls;
#define NIGHTSHIFT_LOAD_MIX_CALL(name)                                                   \
    calls.name = reinterpret_cast<decltype(calls.name)>(SDL_LoadFunction(lib, "Mix_" #name)); \
    if (!calls.name) {                                                                     \
        spdlog::warn("the sound mixer library has no Mix_" #name "; the game runs silent"); \
        return false;                                                                      \
    }
    NIGHTSHIFT_MIXER_CALLS(NIGHTSHIFT_LOAD_MIX_CALL)
#undef NIGHTSHIFT_LOAD_MIX_CALL
    g_mix = calls;
#else
#define NIGHTSHIFT_LINK_MIX_CALL(name) g_mix.name = &Mix_##name;
    NIGHTSHIFT_MIXER_CALLS(NIGHTSHIFT_LINK_MIX_CALL)
#undef NIGHTSHIFT_LINK_MIX_CALL
#endif
    return true;
}

class SdlClip final : public AudioClip {
public:
    SdlClip(std::string name, std::filesystem::path file, double length, Mix_Chunk* chunk)
        : AudioClip(std::move(name), std::move(file), length), _chunk(chunk) {}
    // Freeing a chunk halts every channel still playing it, so a clip may go while it sounds.
    ~SdlClip() override { g_mix.FreeChunk(_chunk); }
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
    ~SdlMusicClip() override { g_mix.FreeMusic(_music); }
    Mix_Music* music() const { return _music; }

private:
    Mix_Music* _music;
};

int ToMixVolume(float v) {
    return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

// SDL's audio has started when one is made; on the desktop the mixer and the device open when
// the first clip is read (or when asked whether it is silent), on the web at once. When they cannot, it runs silent as the null
// backend does, which still checks clip files and keeps time for the voices.
class SdlAudio final : public AudioBackend {
public:
    // Enough for every effect of a busy moment over the music.
    static constexpr int kChannels = 32;
    // A voice id keeps its channel in the low bits and a serial above them.
    static constexpr int kChannelBits = 6;

    ~SdlAudio() override {
        // Waits for a load thread still opening the device.
        std::lock_guard<std::mutex> lock(_openMutex);
        if (_state == State::Open) {
            g_mix.HaltChannel(-1);
            g_mix.CloseAudio();
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::shared_ptr<const AudioClip> LoadClip(const std::filesystem::path& file) override {
        if (AudioBackend* silent = Opened()) return silent->LoadClip(file);
        if (file.extension() == ".ogg") {
            Mix_Music* music = g_mix.LoadMUS(file.string().c_str());
            if (!music) {
                spdlog::error("cannot load music {}: {}", file.string(), Mix_GetError());
                return nullptr;
            }
            const double length = std::max(0.0, g_mix.MusicDuration(music));
            return std::make_shared<SdlMusicClip>(file.stem().string(), file, length, music);
        }
        Mix_Chunk* chunk = g_mix.LoadWAV_RW(SDL_RWFromFile(file.string().c_str(), "rb"), 1);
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
        g_mix.QuerySpec(&rate, &format, &channels);
        const double bytesPerSecond =
            static_cast<double>(rate) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
        const double length = bytesPerSecond > 0.0 ? chunk->alen / bytesPerSecond : 0.0;
        return std::make_shared<SdlClip>(file.stem().string(), file, length, chunk);
    }

    // A voice exists only once the device has opened (or failed to): until then nothing plays.
    void Stop(VoiceId voice) override {
        if (AudioBackend* silent = Fallback()) return silent->Stop(voice);
        const int ch = ChannelOf(voice);
        if (ch < 0) return;
        if (ch == kMusic) {
            g_mix.HaltMusic();
        } else {
            g_mix.HaltChannel(ch);
        }
        _voices[ch] = kNoVoice;
    }

    void StopAll() override {
        if (AudioBackend* silent = Fallback()) return silent->StopAll();
        if (_state == State::Open) {
            g_mix.HaltChannel(-1);
            g_mix.HaltMusic();
        }
        _voices.fill(kNoVoice);
    }

    bool IsPlaying(VoiceId voice) const override {
        if (const AudioBackend* silent = Fallback()) return silent->IsPlaying(voice);
        const int ch = ChannelOf(voice);
        if (ch == kMusic) return g_mix.PlayingMusic() != 0;
        return ch >= 0 && g_mix.Playing(ch) != 0;
    }

    void SetVoiceVolume(VoiceId voice, float volume) override {
        if (AudioBackend* silent = Fallback()) return silent->SetVoiceVolume(voice, volume);
        const int ch = ChannelOf(voice);
        if (ch == kMusic) {
            _musicVolume = volume;
            ApplyMusicVolume();
        } else if (ch >= 0) {
            g_mix.Volume(ch, ToMixVolume(volume));
        }
    }

    void Advance(double realSeconds) override {
        if (AudioBackend* silent = Fallback()) silent->Advance(realSeconds);
    }

    bool silent() const override { return Opened() != nullptr; }

    // Opens the mixer and the device now rather than with the first clip.
    void OpenNow() const { Opened(); }

protected:
    VoiceId StartVoice(const AudioClip& clip, float volume, bool loop) override {
        if (AudioBackend* silent = Fallback()) return silent->Play(clip, volume, loop);
        if (_state != State::Open) {
            spdlog::warn("sound {} was not loaded by this mixer; not played", clip.name());
            return kNoVoice;
        }
        // The master volume set before the device opened reaches the mixer now.
        if (!_gainApplied) ApplyGain();
        if (const auto* music = dynamic_cast<const SdlMusicClip*>(&clip)) {
            if (g_mix.PlayMusic(music->music(), loop ? -1 : 0) != 0) {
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
        const int ch = g_mix.PlayChannelTimed(-1, sdlClip->chunk(), loop ? -1 : 0, -1);
        if (ch < 0 || ch >= kChannels) {
            spdlog::warn("no free voice for sound {}", clip.name());
            return kNoVoice;
        }
        g_mix.Volume(ch, ToMixVolume(volume));
        const VoiceId id = (++_serial << kChannelBits) | static_cast<VoiceId>(ch);
        _voices[ch] = id;
        return id;
    }

    // Called on the main thread only, as the voice calls are.
    void ApplyMasterGain(float gain) override {
        _gain = gain;
        _gainApplied = false;
        if (_state == State::Open) ApplyGain();
    }

private:
    enum class State { Unopened, Open, Silent };

    void ApplyGain() {
        g_mix.MasterVolume(ToMixVolume(_gain));
        // The mixer's master volume leaves music alone.
        ApplyMusicVolume();
        _gainApplied = true;
    }

    // Opens the mixer and the device if no one has tried yet: on whichever thread asks first
    // (a load thread reading the first clip, as a rule; others asking meanwhile wait for it).
    // Null once they are open; the silent stand-in when they could not open.
    AudioBackend* Opened() const {
        if (_state == State::Unopened) {
            std::lock_guard<std::mutex> lock(_openMutex);
            if (_state == State::Unopened) {
                if (LoadMixerCalls() && g_mix.OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) {
                    g_mix.AllocateChannels(kChannels);
                    ChooseSampleConverters();
                    _state = State::Open;
                } else {
                    if (g_mix.OpenAudio) {
                        spdlog::warn("no sound device ({}); the game runs silent",
                                     SDL_GetError());
                    }
                    _silent = MakeNullAudio();
                    _state = State::Silent;
                }
            }
        }
        return _state == State::Silent ? _silent.get() : nullptr;
    }

    // SDL picks its sample converters the first time a conversion is set up, without a lock:
    // a reader that met another one there could find none picked yet, and its clip failed to
    // read ("No conversion from source format to float available"). Setting one conversion up
    // here, before the readers waiting on the opening go on, picks them for all.
    static void ChooseSampleConverters() {
        SDL_AudioCVT cvt;
        SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, 22050, AUDIO_F32SYS, 2, 44100);
    }

    // The silent stand-in, without opening anything: voices come only from clips, whose
    // reading has opened the device already.
    AudioBackend* Fallback() const { return _state == State::Silent ? _silent.get() : nullptr; }

    // The channel still holding `voice`, or -1 once another voice has taken the channel.
    int ChannelOf(VoiceId voice) const {
        if (voice == kNoVoice) return -1;
        const int ch = static_cast<int>(voice & ((VoiceId{1} << kChannelBits) - 1));
        return ch <= kMusic && _voices[ch] == voice ? ch : -1;
    }

    void ApplyMusicVolume() { g_mix.VolumeMusic(ToMixVolume(_musicVolume * _gain)); }

    // The music's voice takes the place after the effect channels.
    static constexpr int kMusic = kChannels;
    std::array<VoiceId, kChannels + 1> _voices{};
    float _musicVolume = 1.0f;
    float _gain = 1.0f;
    bool _gainApplied = false;
    VoiceId _serial = 0;
    mutable std::mutex _openMutex;
    // Written once, under the lock, after _silent; read by any thread.
    mutable std::atomic<State> _state{State::Unopened};
    mutable std::unique_ptr<AudioBackend> _silent;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSdlAudio() {
    bool started = false;
    {
        NoSessionBusLaunch noLaunch;
        started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    if (!started) {
        spdlog::warn("no sound device ({}); the game runs silent", SDL_GetError());
        return MakeNullAudio();
    }
    auto audio = std::make_unique<SdlAudio>();
#ifndef NIGHTSHIFT_MIXER_AT_RUN_TIME
    // Linked in, the mixer costs nothing to open now; and in the browser the sound must be
    // there from the start, waiting for the player's first touch to let it play.
    audio->OpenNow();
#endif
    return audio;
}

}  // namespace engine
