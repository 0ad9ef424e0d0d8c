#include "services/sound_manager.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "common/trace.hpp"
#include "common/wait_for_cache.hpp"
#include "engine/audio/audio_resources.hpp"
#include "engine/core/game_object.hpp"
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

std::shared_ptr<const engine::AudioClip> LoadSound(std::string_view name) {
    return engine::LoadAudioClip(std::string(kSoundFolder) + std::string(name));
}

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

void SoundManager::PlayMusic() {
    if (isMuteMusic) return;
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
    const std::shared_ptr<const engine::AudioClip>* clip = nullptr;
    switch (sound) {
        case Sound::levelLose:
            clip = &levelLose;
            break;
        case Sound::levelWin:
            clip = &levelWin;
            break;
        case Sound::takeMoney:
            clip = &takeMoney;
            break;
        case Sound::startGame:
            clip = &startGame;
            break;
        case Sound::keyActive:
            clip = &keyActive;
            break;
        case Sound::revineHero:
            clip = &revineHero;
            break;
        case Sound::deathHero:
            clip = &deathHero;
            break;
        case Sound::hammer_hit:
            clip = &hammer_hit;
            break;
        case Sound::burn:
            clip = &burn;
            break;
    }
    return clip ? clip->get() : nullptr;
}

engine::GameObject* BuildSoundManager() {
    // Inside a build scope the manager wakes only once it is whole.
    engine::BuildScope scope;
    engine::GameObject* object = engine::GameObject::Create("SoundManager");
    auto* source = object->AddComponent<engine::AudioSource>();
    source->SetLoop(true);
    auto* manager = object->AddComponent<SoundManager>();
    manager->audioSource = source;
    manager->gamePlayMusic = LoadSound(kMusicName);
    manager->levelLose = LoadSound(SoundName(Sound::levelLose));
    manager->levelWin = LoadSound(SoundName(Sound::levelWin));
    manager->takeMoney = LoadSound(SoundName(Sound::takeMoney));
    manager->startGame = LoadSound(SoundName(Sound::startGame));
    manager->keyActive = LoadSound(SoundName(Sound::keyActive));
    manager->revineHero = LoadSound(SoundName(Sound::revineHero));
    manager->deathHero = LoadSound(SoundName(Sound::deathHero));
    manager->hammer_hit = LoadSound(SoundName(Sound::hammer_hit));
    manager->burn = LoadSound(SoundName(Sound::burn));
    return object;
}
