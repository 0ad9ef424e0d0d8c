#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class GameObject;
}

// The sound effects of the game.
enum class Sound : int32_t {
    levelLose = 0,
    levelWin = 1,
    takeMoney = 2,
    startGame = 3,
    keyActive = 4,
    revineHero = 5,
    deathHero = 6,
    hammer_hit = 7,
    burn = 8,
};

// The music clips; only the level music so far.
enum class Clip : int32_t { gamePlayMusic = 0 };

// The effect's name ("takeMoney"), which is also its file under Sounds/; "" for an unknown id.
std::string_view SoundName(Sound sound);

// Plays the level music and the effects on one audio source, honouring the player's two
// switches. Lives for the whole run: the first one made keeps its object across scene loads,
// and any later one destroys its own object at creation.
//
// Reach it through `instance`, which tests empty when no manager lives:
//   if (SoundManager* sound = SoundManager::instance.Get()) sound->PlaySound(Sound::takeMoney);
//
// Every effect played and every start and stop of the music goes to the event trace
// ("sound" with its name, "music" with "play" or "stop").
//
// The clips are read after the first frame has been shown, one a frame, so the home screen
// never waits for sounds it does not play; a clip wanted before its turn is read there and then.
// In the window they are read on load threads instead and taken as they come in.
// The log tells how long the reading took.
class SoundManager : public engine::Component {
public:
    static inline engine::Handle<SoundManager> instance;

    // Set when the scene is built (see BuildSoundManager). The clips are null until read.
    engine::Handle<engine::AudioSource> audioSource;
    std::shared_ptr<const engine::AudioClip> gamePlayMusic;
    std::shared_ptr<const engine::AudioClip> levelLose;
    std::shared_ptr<const engine::AudioClip> levelWin;
    std::shared_ptr<const engine::AudioClip> takeMoney;
    std::shared_ptr<const engine::AudioClip> startGame;
    std::shared_ptr<const engine::AudioClip> keyActive;
    std::shared_ptr<const engine::AudioClip> revineHero;
    std::shared_ptr<const engine::AudioClip> deathHero;
    std::shared_ptr<const engine::AudioClip> hammer_hit;
    std::shared_ptr<const engine::AudioClip> burn;

    // Takes the single-manager place or gives way to the live one, then reads the switches
    // ("Sound" and "Music"; a missing key means on). The switches are read only here.
    void Awake() override;
    // Starts reading the clips, one a frame from the next frame on.
    void Start() override;

    // Starts the level music from its beginning, unless music is switched off.
    void PlayMusic();
    // Stops the audio source (the music and any effect still sounding), whatever the switches,
    // and drops a delayed start that has not happened yet: music never starts after the level
    // that asked for it has ended.
    void StopMusic();
    // Plays the effect once over whatever sounds, unless effects are switched off. An unknown
    // id plays nothing.
    void PlaySound(Sound sound);
    // Calls PlayMusic() after `time` seconds of game time (a pause holds it back). The wait
    // runs on the sound manager, so it outlives whoever asked for it.
    void PlayMusicWithDelay(float time);
    void MuteSound(bool v);
    // Switching music off also stops the audio source; switching it on starts nothing (the
    // caller calls PlayMusic()).
    void MuteMusic(bool v);

    bool IsMuteSound() const { return isMuteSound; }
    bool IsMuteMusic() const { return isMuteMusic; }
    // The clip of `sound`; null for an unknown id or a clip that is not set (or not read yet).
    const engine::AudioClip* ClipFor(Sound sound) const;

    // Reads the next clip not tried yet (the effects first, the music last); false when every
    // clip has been tried. A clip whose file is missing or unreadable is tried once.
    bool LoadNextClip();
    // Reads every clip not tried yet.
    void LoadClips();
    bool clipsLoaded() const;

private:
    engine::Routine IePlayMusicWithDelay(float time);
    engine::Routine IeLoadClips();
    // Whether the next clip to take is still being read on a load thread (the window only).
    bool NextClipReading() const;
    // Reads the clip at `index` of the clip table, once.
    void LoadClip(size_t index);

    bool isMuteMusic = false;
    bool isMuteSound = false;
    std::vector<engine::RoutineId> _pendingMusic;
    // Which clips of the clip table have been tried, and the time spent reading them.
    uint32_t _tried = 0;
    double _loadMs = 0.0;
    int _loadFrames = 0;
};

// Builds the sound manager's object: a looping audio source and the manager, which reads its ten
// clips from "Sounds/<name>" once the first frame is out. For the scene set-up of every scene
// that should have sound.
engine::GameObject* BuildSoundManager();
