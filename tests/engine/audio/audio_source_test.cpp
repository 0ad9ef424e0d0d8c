/*
 * Plays sounds through audio sources on game objects and reads the outcome from a silent backend:
 * its voices, their volumes and positions, and its event record. SetUp installs that backend and
 * NewSource makes a source on a fresh object, so whatever the source plays lands where the test
 * can look. Sound time moves on either by a direct Advance or by the engine's frame steps. One
 * test swaps the backend halfway to check that a source lets go of voices it started on the old
 * one.
 */
#include "engine/audio/audio_source.hpp"

#include <gtest/gtest.h>

#include "engine/audio/null_audio.hpp"
#include "engine/audio/wav_test_files.hpp"
#include "support/engine_fixture.hpp"

namespace {

using namespace audio_test;
using engine::AudioBackend;
using engine::AudioEvent;
using engine::NullAudio;

// Installs a fresh null backend for each test and puts the previous one back.
class AudioSourceTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto backend = std::make_unique<NullAudio>();
        // Taken before the move: Install takes over ownership and leaves the unique_ptr empty.
        audio = backend.get();
        previous = AudioBackend::Install(std::move(backend));
        music = audio->LoadClip(dir.Write("music.wav", MonoWav(1000, 10000)));  // 10 s
        blip = audio->LoadClip(dir.Write("blip.wav", MonoWav(1000, 300)));      // 0.3 s
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can dereference
        // both clips unchecked.
        ASSERT_TRUE(music && blip);
    }
    // The engine side is torn down while the null backend is still installed. The Install after it
    // drops the pointer it returns, which destroys that backend, so `audio` must not be used from
    // then on.
    void TearDown() override {
        EngineTest::TearDown();
        AudioBackend::Install(std::move(previous));
    }

    static engine::AudioSource& NewSource() {
        return *engine::GameObject::Create("speaker")->AddComponent<engine::AudioSource>();
    }

    int CountEvents(AudioEvent::Kind kind, const std::string& clip) const {
        int n = 0;
        for (const AudioEvent& e : audio->events()) n += e.kind == kind && e.clip == clip;
        return n;
    }

    TempFolder dir;
    NullAudio* audio = nullptr;
    std::unique_ptr<AudioBackend> previous;
    std::shared_ptr<const engine::AudioClip> music, blip;
};

TEST_F(AudioSourceTest, PlayAgainRestartsFromTheBeginning) {
    engine::AudioSource& source = NewSource();
    source.SetClip(music);
    source.SetLoop(true);
    source.Play();
    // Moves the voice off zero; without this the position check at the end would hold even if the
    // second Play did nothing.
    audio->Advance(3.0);
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(audio->playingCount(), 1) << "the first start must be replaced, not layered";
    EXPECT_EQ(CountEvents(AudioEvent::Kind::Stop, "music"), 1);
    // An ended voice reports position -1, so 0.0 also shows that the last event is the new start
    // and not the stop.
    EXPECT_DOUBLE_EQ(audio->position(audio->events().back().voice), 0.0);
}

TEST_F(AudioSourceTest, OneShotsLayerOverTheClipAndStopEndsBoth) {
    engine::AudioSource& source = NewSource();
    source.SetClip(music);
    source.SetLoop(true);
    source.Play();
    source.PlayOneShot(*blip);
    source.PlayOneShot(*blip);
    EXPECT_EQ(audio->playingCount(), 3);
    source.Play();  // restarting the clip leaves the effects sounding
    EXPECT_EQ(audio->playingCount(), 3);
    source.Stop();
    EXPECT_EQ(audio->playingCount(), 0);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, VolumeAndMuteReachWhatIsAlreadyPlaying) {
    engine::AudioSource& source = NewSource();
    source.SetClip(music);
    source.SetVolume(0.8f);
    source.Play();
    source.PlayOneShot(*blip, 0.5f);
    const auto clipVoice = audio->events()[0].voice;
    const auto blipVoice = audio->events()[1].voice;
    // Source volume times the one-shot's own scale: 0.8 x 0.5 = 0.4. That scale must outlast the
    // mute, giving 0.5 x 0.5 = 0.25 at the end.
    EXPECT_FLOAT_EQ(audio->voiceVolume(blipVoice), 0.4f);
    source.SetMute(true);
    EXPECT_FLOAT_EQ(audio->voiceVolume(clipVoice), 0.0f);
    EXPECT_FLOAT_EQ(audio->voiceVolume(blipVoice), 0.0f);
    EXPECT_TRUE(source.isPlaying()) << "a muted source keeps its place";
    source.SetMute(false);
    source.SetVolume(0.5f);
    EXPECT_FLOAT_EQ(audio->voiceVolume(clipVoice), 0.5f);
    EXPECT_FLOAT_EQ(audio->voiceVolume(blipVoice), 0.25f);
}

TEST_F(AudioSourceTest, WithoutAClipPlayDoesNothing) {
    engine::AudioSource& source = NewSource();
    source.Play();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(audio->events().empty());
}

TEST_F(AudioSourceTest, DeactivatingOrDestroyingTheObjectStopsItsSounds) {
    engine::AudioSource& source = NewSource();
    source.SetClip(music);
    source.SetLoop(true);
    source.Play();
    source.PlayOneShot(*blip);
    source.gameObject().SetActive(false);
    EXPECT_EQ(audio->playingCount(), 0);
    source.gameObject().SetActive(true);
    source.Play();
    engine::GameObject::Destroy(&source.gameObject());
    Step();
    EXPECT_EQ(audio->playingCount(), 0);
}

TEST_F(AudioSourceTest, FrameLoopMovesSoundOnInRealTimeAlsoWhenPaused) {
    engine::AudioSource& source = NewSource();
    source.SetClip(blip);
    source.Play();
    // Game time stands still from here, so only real time can bring the clip to its end.
    engine::Time::SetTimeScale(0.0f);
    StepSeconds(0.2, 0.05);
    EXPECT_TRUE(source.isPlaying());
    StepSeconds(0.15, 0.05);
    EXPECT_FALSE(source.isPlaying()) << "a 0.3 s clip is over after 0.35 s of real time";
}

TEST_F(AudioSourceTest, VoicesOfAReplacedBackendAreGone) {
    engine::AudioSource& source = NewSource();
    source.SetClip(music);
    source.SetLoop(true);
    source.Play();
    auto next = std::make_unique<NullAudio>();
    NullAudio* nextAudio = next.get();
    // Kept alive because `audio` still points into it and TearDown expects to find it installed.
    auto old = AudioBackend::Install(std::move(next));
    EXPECT_FALSE(source.isPlaying());
    // Voice ids of the old backend must not stop anything on the new one.
    const auto other = nextAudio->Play(*music, 1.0f, true);
    source.Stop();
    EXPECT_TRUE(nextAudio->IsPlaying(other));
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    // Discarding the result destroys the second backend, so `nextAudio` and `other` end here.
    AudioBackend::Install(std::move(old));
}

}  // namespace
