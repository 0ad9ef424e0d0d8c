/*
 * Checks the sound manager by what reaches a recording audio backend: which clips start, whether
 * they loop, and what the mute switches and delays hold back. Most tests call Make, which builds
 * the manager and reads its clips at once, then step frames by hand so that delays and clip ends
 * fall at known times. The two loading tests build the manager without Make, because they watch
 * the clips come in over the frames. Preferences a test wants read at start-up have to be stored
 * before the manager is built.
 */
#include "services/sound_manager.hpp"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/trace.hpp"
#include "engine/assets/resources.hpp"
#include "engine/audio/audio_resources.hpp"
#include "engine/audio/null_audio.hpp"
#include "engine/core/scene.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::AudioBackend;
using engine::AudioEvent;
using engine::NullAudio;
using engine::PlayerPrefs;

// A headless engine with a recording audio backend and an empty preference store. The clips
// are the ones the build generates.
class SoundManagerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        PlayerPrefs::DeleteAll();
        auto backend = std::make_unique<NullAudio>();
        // The raw pointer is taken before ownership moves into Install; it stays usable until
        // TearDown installs the previous backend.
        audio = backend.get();
        previous = AudioBackend::Install(std::move(backend));
    }
    void TearDown() override {
        // The engine shuts down before the backend is swapped, so sound objects go away while the
        // backend they played on still exists.
        EngineTest::TearDown();
        AudioBackend::Install(std::move(previous));
        PlayerPrefs::DeleteAll();
        Trace::Disable();
    }

    SoundManager& Make() {
        BuildSoundManager();
        SoundManager* sound = SoundManager::instance.Get();
        EXPECT_NE(sound, nullptr);
        // Reads the clips now, so the tests that use Make do not depend on how many frames loading
        // takes.
        sound->LoadClips();
        EXPECT_NE(sound->gamePlayMusic, nullptr) << "generated music missing from the build";
        return *sound;
    }

    // Also false when there is no manager at all, so a false result alone does not show that one
    // exists.
    bool MusicPlaying() const {
        SoundManager* sound = SoundManager::instance.Get();
        return sound && sound->audioSource->isPlaying();
    }
    // Counts starts since the last ClearEvents, not what is sounding now: music that has been
    // stopped still counts.
    int Plays(const std::string& clip) const {
        int n = 0;
        for (const std::string& name : audio->played()) n += name == clip;
        return n;
    }

    NullAudio* audio = nullptr;
    std::unique_ptr<AudioBackend> previous;
};

TEST_F(SoundManagerTest, EachIdPlaysItsOwnClip) {
    SoundManager& sound = Make();
    for (int id = 0; id <= 8; ++id) {
        // Emptying the record each round makes entry 0 the clip of this id.
        audio->ClearEvents();
        sound.PlaySound(static_cast<Sound>(id));
        ASSERT_EQ(audio->played().size(), 1u) << "id " << id;
        EXPECT_EQ(audio->played()[0], SoundName(static_cast<Sound>(id))) << "id " << id;
        EXPECT_FALSE(audio->events()[0].loop);
    }
    audio->ClearEvents();
    // 9 and -1 lie just outside the two ends of the valid range.
    sound.PlaySound(static_cast<Sound>(9));
    sound.PlaySound(static_cast<Sound>(-1));
    EXPECT_TRUE(audio->events().empty()) << "ids outside 0..8 play nothing";
}

TEST_F(SoundManagerTest, SwitchesComeFromThePreferenceStore) {
    const struct {
        const char* name;
        int sound;  // -1: key missing
        int music;
        bool muteSound;
        bool muteMusic;
    } cases[] = {
        {"first run, no keys", -1, -1, false, false},
        {"both on", 1, 1, false, false},
        {"effects off", 0, -1, true, false},
        {"music off", -1, 0, false, true},
        {"both off", 0, 0, true, true},
        {"any value but 0 is on", 2, 7, false, false},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh manager: one left from the case before would stay in charge, and
        // the new preferences would not be read.
        engine::Engine::Shutdown();
        PlayerPrefs::DeleteAll();
        // -1 leaves the key out. "effects off" (0, -1) stores just Sound = 0 and expects effects
        // muted and music on, the default for a missing key.
        if (c.sound >= 0) PlayerPrefs::SetInt("Sound", c.sound);
        if (c.music >= 0) PlayerPrefs::SetInt("Music", c.music);
        SoundManager& sound = Make();
        EXPECT_EQ(sound.IsMuteSound(), c.muteSound) << c.name;
        EXPECT_EQ(sound.IsMuteMusic(), c.muteMusic) << c.name;
    }
}

TEST_F(SoundManagerTest, MusicLoopsFromItsStart) {
    SoundManager& sound = Make();
    sound.PlayMusic();
    ASSERT_EQ(audio->events().size(), 1u);
    EXPECT_EQ(audio->events()[0].clip, "gamePlayMusic");
    EXPECT_TRUE(audio->events()[0].loop);
    // Runs one second past the clip's end, where music that did not loop would have stopped. The
    // coarse step keeps the frame count down: a 60 s clip takes 610 frames instead of 3660.
    StepSeconds(sound.gamePlayMusic->length() + 1.0, 0.1);
    EXPECT_TRUE(MusicPlaying()) << "the level music must loop";
}

TEST_F(SoundManagerTest, DelayedMusicWaitsGameTimeAndHoldsWhilePaused) {
    SoundManager& sound = Make();
    sound.PlayMusicWithDelay(2.464f);
    // 144 frames of 1/60 s, which leaves 0.064 s of the delay to run.
    StepSeconds(2.4);
    EXPECT_FALSE(MusicPlaying());
    engine::Time::SetTimeScale(0.0f);
    // Longer than the whole delay, so a wait counted in real time would end here and fail the next
    // check.
    StepSeconds(5.0);
    EXPECT_FALSE(MusicPlaying()) << "a pause holds the music back";
    engine::Time::SetTimeScale(1.0f);
    // Six more frames bring game time to 2.5 s, just past 2.464 s; had the pause reset the wait,
    // the music would still be silent.
    StepSeconds(0.1);
    EXPECT_TRUE(MusicPlaying());
    EXPECT_EQ(Plays("gamePlayMusic"), 1);
}

// Stands for the map: asks for the music, then its scene goes away.
class Asker : public engine::Component {
public:
    // Runs in the object's first frame, so the manager has to be built before that.
    void Start() override { SoundManager::instance->PlayMusicWithDelay(1.0f); }
};

TEST_F(SoundManagerTest, DelayedMusicOutlivesWhoAskedForIt) {
    Make();
    engine::GameObject* asker = engine::GameObject::Create("map");
    asker->AddComponent<Asker>();
    // Lets Start make its request before the object is destroyed.
    Step();
    engine::GameObject::Destroy(asker);
    // Passes the one-second delay with the asker gone, so the wait must not depend on that object.
    StepSeconds(1.1);
    EXPECT_TRUE(MusicPlaying());
}

TEST_F(SoundManagerTest, MusicSwitchedOffStaysSilentAlsoAfterADelay) {
    // Stored before Make, since the manager takes its switches from the store when it is built.
    PlayerPrefs::SetInt("Music", 0);
    SoundManager& sound = Make();
    sound.PlayMusic();
    sound.PlayMusicWithDelay(2.464f);
    // Goes past the 2.464 s delay, so a start that was merely postponed would show up in the
    // count.
    StepSeconds(3.0);
    EXPECT_EQ(Plays("gamePlayMusic"), 0);
    sound.PlaySound(Sound::takeMoney);
    EXPECT_EQ(Plays("takeMoney"), 1) << "effects are a separate switch";
}

TEST_F(SoundManagerTest, SwitchingMusicBackOnRestartsItFromTheBeginning) {
    SoundManager& sound = Make();
    sound.PlayMusic();
    // Moves the playing position well away from 0, so that a resume and a restart can be told
    // apart at the end.
    StepSeconds(10.0, 0.1);
    sound.MuteMusic(true);
    EXPECT_FALSE(MusicPlaying());
    sound.MuteMusic(false);
    EXPECT_FALSE(MusicPlaying()) << "switching on alone starts nothing";
    sound.PlayMusic();  // as the pause popup does
    ASSERT_TRUE(MusicPlaying());
    EXPECT_EQ(Plays("gamePlayMusic"), 2);
    // No frame has been stepped since PlayMusic, so the newest voice must stand exactly at its
    // start.
    EXPECT_DOUBLE_EQ(audio->position(audio->events().back().voice), 0.0);
}

TEST_F(SoundManagerTest, MutedEffectsPlayAgainOnceSwitchedOn) {
    SoundManager& sound = Make();
    sound.MuteSound(true);
    sound.PlaySound(Sound::keyActive);
    EXPECT_EQ(Plays("keyActive"), 0);
    sound.MuteSound(false);
    sound.PlaySound(Sound::keyActive);
    // One, not two: the effect asked for while muted is dropped, not kept for later.
    EXPECT_EQ(Plays("keyActive"), 1);
}

TEST_F(SoundManagerTest, StopMusicEndsTheMusicAndAPendingStart) {
    SoundManager& sound = Make();
    sound.PlayMusic();
    sound.StopMusic();
    EXPECT_FALSE(MusicPlaying());
    // The level is lost before its music was due: the music must not start afterwards.
    sound.PlayMusicWithDelay(2.464f);
    // Stops 1.464 s before the music is due; the 3 s that follow run well past that moment.
    StepSeconds(1.0);
    sound.StopMusic();
    StepSeconds(3.0);
    EXPECT_FALSE(MusicPlaying());
    // The single start is the one from the first PlayMusic.
    EXPECT_EQ(Plays("gamePlayMusic"), 1);
}

TEST_F(SoundManagerTest, ALaterManagerGivesWayToTheFirst) {
    engine::SceneManager::Register("WithSound", [] { BuildSoundManager(); });
    SoundManager& first = Make();
    first.MuteSound(true);
    PlayerPrefs::SetInt("Music", 0);  // what a newcomer would read, had it stayed
    engine::SceneManager::LoadScene("WithSound");
    // Within these two frames the scene must be loaded and the extra manager gone.
    Step(2);
    int managers = 0;
    for (const auto& object : engine::Scene::Get().objects()) {
        managers += object->GetComponent<SoundManager>() != nullptr;
    }
    EXPECT_EQ(managers, 1);
    // Being the same object matters as much as the count: a newcomer that replaced the first would
    // also leave one manager.
    ASSERT_EQ(SoundManager::instance.Get(), &first);
    EXPECT_TRUE(first.IsMuteSound());
    EXPECT_FALSE(first.IsMuteMusic());
    engine::SceneManager::ClearRegistry();
}

// The home screen's first frame does not wait for sounds: they come in afterwards, one a frame,
// and one wanted before its turn is read when it is wanted.
TEST_F(SoundManagerTest, ClipsAreReadAfterTheFirstFrameOneAFrame) {
    BuildSoundManager();
    SoundManager& sound = *SoundManager::instance.Get();
    // Counts the clips present, at most 10: the music and effects 0 to 8. ClipFor must not load
    // anything itself, or counting would change the result.
    auto read = [&sound] {
        int n = sound.gamePlayMusic != nullptr;
        for (int id = 0; id <= static_cast<int>(Sound::burn); ++id) {
            n += sound.ClipFor(static_cast<Sound>(id)) != nullptr;
        }
        return n;
    };
    EXPECT_EQ(read(), 0) << "built without reading a clip";
    sound.PlaySound(Sound::burn);
    EXPECT_EQ(Plays("burn"), 1) << "a sound wanted early is read at once";
    Step(1);
    EXPECT_EQ(read(), 1) << "the first frame reads nothing more";
    // The second frame reads the first effect in id order, levelLose, which joins burn to make
    // two.
    Step(1);
    EXPECT_EQ(read(), 2);
    EXPECT_NE(sound.ClipFor(Sound::levelLose), nullptr) << "the effects come in id order";
    sound.PlayMusic();
    EXPECT_EQ(Plays("gamePlayMusic"), 1) << "the music is read when it is wanted";
    // Three clips are in by now (burn, levelLose and the music), so seven remain and 20 frames are
    // ample at one a frame.
    Step(20);
    EXPECT_TRUE(sound.clipsLoaded());
    EXPECT_EQ(read(), 10);
    EXPECT_EQ(Plays("burn"), 1) << "reading plays nothing";
}

// In the window the clips are read on load threads: all of them come in over the frames, none
// is read twice, and one wanted before it is in waits for its read.
TEST_F(SoundManagerTest, InTheWindowClipsAreReadOnLoadThreadsAndTakenAsTheyComeIn) {
    engine::Resources::SetBackgroundLoading(true);
    BuildSoundManager();
    SoundManager& sound = *SoundManager::instance.Get();
    Step(1);
    // Played after a single frame and checked without another step, so PlaySound itself has to
    // wait for the clip if its read is still running.
    sound.PlaySound(Sound::takeMoney);
    EXPECT_EQ(Plays("takeMoney"), 1) << "a sound wanted early plays";
    // The reads take the time they take: frames go on meanwhile, as in the window.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Real threads do the reading, so no frame count is certain; the deadline turns a read that
    // never ends into a failure instead of a hang.
    while (!sound.clipsLoaded() && std::chrono::steady_clock::now() < giveUp) {
        Step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Switched back before the ASSERT below, which leaves the test on failure and would carry the
    // setting into later tests.
    engine::Resources::SetBackgroundLoading(false);
    ASSERT_TRUE(sound.clipsLoaded());
    EXPECT_NE(sound.gamePlayMusic, nullptr);
    for (int id = 0; id <= static_cast<int>(Sound::burn); ++id) {
        EXPECT_NE(sound.ClipFor(static_cast<Sound>(id)), nullptr) << "sound " << id;
        // Once loading is complete, no clip may still be reported as being read.
        EXPECT_FALSE(
            engine::AudioClipReading("Sounds/" + std::string(SoundName(static_cast<Sound>(id)))));
    }
    EXPECT_EQ(Plays("takeMoney"), 1) << "reading plays nothing";
}

TEST_F(SoundManagerTest, TraceReportsWhatWasHeard) {
    Trace::Enable();
    SoundManager& sound = Make();
    sound.PlaySound(Sound::takeMoney);
    // Muted between two effects, so the trace must hold the first and not the second; the music
    // has its own switch and is still traced.
    sound.MuteSound(true);
    sound.PlaySound(Sound::burn);
    sound.PlayMusic();
    sound.StopMusic();
    const auto sounds = Trace::Find("sound");
    ASSERT_EQ(sounds.size(), 1u) << "a muted effect is not heard";
    EXPECT_EQ(sounds[0]["sound"], "takeMoney");
    const auto music = Trace::Find("music");
    ASSERT_EQ(music.size(), 2u);
    EXPECT_EQ(music[0]["action"], "play");
    EXPECT_EQ(music[1]["action"], "stop");
}

}  // namespace
