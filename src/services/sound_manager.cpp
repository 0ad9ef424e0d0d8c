#include "services/sound_manager.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "common/trace.hpp"
#include "common/wait_for_cache.hpp"
#include "engine/assets/resources.hpp"
#include "engine/audio/audio_resources.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/spread_work.hpp"
#include "engine/core/startup_clock.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "game/world/const.hpp"

namespace {

constexpr std::array<std::string_view, 9> kSoundNames = {
    "levelLose",  "levelWin",  "takeMoney",  "startGame", "keyActive",
    "revineHero", "deathHero", "hammer_hit", "burn",
};

constexpr std::string_view kMusicName = "gamePlayMusic";
constexpr std::string_view kSoundFolder = "Sounds/";

bool SwitchedOff(std::string_view key) {
    return engine::PlayerPrefs::HasKey(key) && engine::PlayerPrefs::GetInt(key) == 0;
}

std::string SoundPath(std::string_view name) {
    return std::string(kSoundFolder) + std::string(name);
}

std::shared_ptr<const engine::AudioClip> LoadSound(std::string_view name) {
    return engine::LoadAudioClip(SoundPath(name));
}

// The clips in the order they are read: the effects by their ids, then the music, which no
// screen needs before a level has run for a couple of seconds.
struct ClipSlot {
    std::string_view name;
    std::shared_ptr<const engine::AudioClip> SoundManager::*clip;
};
constexpr std::array<ClipSlot, 10> kClips = {{
    {"levelLose", &SoundManager::levelLose},
    {"levelWin", &SoundManager::levelWin},
    {"takeMoney", &SoundManager::takeMoney},
    {"startGame", &SoundManager::startGame},
    {"keyActive", &SoundManager::keyActive},
    {"revineHero", &SoundManager::revineHero},
    {"deathHero", &SoundManager::deathHero},
    {"hammer_hit", &SoundManager::hammer_hit},
    {"burn", &SoundManager::burn},
    {kMusicName, &SoundManager::gamePlayMusic},
}};
constexpr size_t kMusicSlot = kClips.size() - 1;

// An effect's slot is its id, as for its name.
constexpr bool SlotsFollowIds() {
    for (size_t i = 0; i < kSoundNames.size(); ++i) {
        if (kClips[i].name != kSoundNames[i]) return false;
    }
    return kClips[kMusicSlot].name == kMusicName;
}
static_assert(SlotsFollowIds());
constexpr uint32_t kAllTried = (1u << kClips.size()) - 1u;

}  // namespace

std::string_view SoundName(Sound sound) {
    const auto index = static_cast<int32_t>(sound);
    return index >= 0 && index < static_cast<int32_t>(kSoundNames.size()) ? kSoundNames[index]
                                                                          : std::string_view{};
}

void SoundManager::Awake() {
    SoundManager* live = instance.Get();
    if (live && live != this && !live->gameObject().destroyRequested()) {
        engine::GameObject::Destroy(&gameObject());
        return;
    }
    instance = this;
    gameObject().DontDestroyOnLoad();
    isMuteSound = SwitchedOff(Const::Sound);
    isMuteMusic = SwitchedOff(Const::Music);
}

void SoundManager::Start() {
    if (!clipsLoaded()) StartRoutine(IeLoadClips());
}

engine::Routine SoundManager::IeLoadClips() {
    // In the window the clips are read on load threads, all at once, and taken in order as
    // they come in; headless, nothing is read ahead. There the reads start once the first
    // frame is drawn: the first opens the sound mixer's libraries, and while the loader links
    // them every thread the program starts meanwhile waits, the first frame's too.
    if (engine::Resources::backgroundLoading()) co_await engine::NextFrame{};
    for (const ClipSlot& slot : kClips) engine::PrefetchAudioClip(SoundPath(slot.name));
    // The frame this starts on is drawn without them; then one clip a frame, so no frame of
    // the home screen stalls on a whole set of sounds (in the browser, in a frame whose other
    // spread-out work left it time).
    do {
        co_await engine::NextFrame{};
        ++_loadFrames;
    } while (NextClipReading() || !engine::SpreadWork::HasTime() || LoadNextClip());
}

bool SoundManager::NextClipReading() const {
    for (size_t i = 0; i < kClips.size(); ++i) {
        if ((_tried & (1u << i)) == 0) return engine::AudioClipReading(SoundPath(kClips[i].name));
    }
    return false;
}

bool SoundManager::clipsLoaded() const {
    return _tried == kAllTried;
}

void SoundManager::LoadClip(size_t index) {
    const uint32_t bit = 1u << index;
    if ((_tried & bit) != 0) return;
    _tried |= bit;
    const auto began = std::chrono::steady_clock::now();
    this->*kClips[index].clip = LoadSound(kClips[index].name);
    _loadMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    if (clipsLoaded()) {
        engine::StartupClock::Mark("sounds");
        spdlog::info(
            "sounds read: {} clips in {:.1f} ms over {} frames, all in {:.1f} ms after "
            "start",
            kClips.size(), _loadMs, _loadFrames, engine::StartupClock::SinceStart());
    }
}

bool SoundManager::LoadNextClip() {
    engine::SpreadWork::Piece piece;
    for (size_t i = 0; i < kClips.size(); ++i) {
        if ((_tried & (1u << i)) == 0) {
            LoadClip(i);
            return !clipsLoaded();
        }
    }
    return false;
}

void SoundManager::LoadClips() {
    while (LoadNextClip()) {
    }
}

void SoundManager::PlayMusic() {
    if (isMuteMusic) return;
    LoadClip(kMusicSlot);
    engine::AudioSource* source = audioSource.Get();
    if (!source || !gamePlayMusic) return;
    source->SetClip(gamePlayMusic);
    source->Play();
    if (Trace::enabled()) Trace::Emit("music", {{"action", "play"}});
}

void SoundManager::StopMusic() {
    for (engine::RoutineId id : _pendingMusic) StopRoutine(id);
    _pendingMusic.clear();
    if (engine::AudioSource* source = audioSource.Get()) source->Stop();
    if (Trace::enabled()) Trace::Emit("music", {{"action", "stop"}});
}

void SoundManager::PlaySound(Sound sound) {
    if (isMuteSound) return;
    if (const auto index = static_cast<int32_t>(sound);
        index >= 0 && index < static_cast<int32_t>(kSoundNames.size())) {
        LoadClip(static_cast<size_t>(index));
    }
    const engine::AudioClip* clip = ClipFor(sound);
    engine::AudioSource* source = audioSource.Get();
    if (!clip || !source) return;
    source->PlayOneShot(*clip);
    if (Trace::enabled()) Trace::Emit("sound", {{"sound", std::string(SoundName(sound))}});
}

void SoundManager::PlayMusicWithDelay(float time) {
    std::erase_if(_pendingMusic,
                  [](engine::RoutineId id) { return !engine::Routines::IsRunning(id); });
    if (const engine::RoutineId id = StartRoutine(IePlayMusicWithDelay(time))) {
        _pendingMusic.push_back(id);
    }
}

engine::Routine SoundManager::IePlayMusicWithDelay(float time) {
    co_await WaitForCache::Instance().Wait(time);
    PlayMusic();
}

void SoundManager::MuteSound(bool v) {
    isMuteSound = v;
}

void SoundManager::MuteMusic(bool v) {
    isMuteMusic = v;
    if (!v) return;
    if (engine::AudioSource* source = audioSource.Get()) source->Stop();
}

const engine::AudioClip* SoundManager::ClipFor(Sound sound) const {
    const auto index = static_cast<int32_t>(sound);
    if (index < 0 || index >= static_cast<int32_t>(kSoundNames.size())) return nullptr;
    return (this->*kClips[static_cast<size_t>(index)].clip).get();
}

engine::GameObject* BuildSoundManager() {
    // Inside a build scope the manager wakes only once it is whole.
    engine::BuildScope scope;
    engine::GameObject* object = engine::GameObject::Create("SoundManager");
    auto* source = object->AddComponent<engine::AudioSource>();
    source->SetLoop(true);
    auto* manager = object->AddComponent<SoundManager>();
    manager->audioSource = source;
    return object;
}
