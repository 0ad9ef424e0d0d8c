#include "engine/audio/null_audio.hpp"

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"

#include "engine/audio/wav_test_files.hpp"

namespace {

using namespace audio_test;
using engine::AudioEvent;
using engine::NullAudio;

// The backend is a plain member, so each test starts at time zero with an empty event record and
// no voices.
class AudioNullBackend : public ::testing::Test {
protected:
    void SetUp() override {
        shortClip = audio.LoadClip(dir.Write("blip.wav", MonoWav(1000, 500)));  // 0.5 s
        longClip = audio.LoadClip(dir.Write("tune.wav", MonoWav(1000, 2000)));  // 2 s
        ASSERT_TRUE(shortClip && longClip);
    }
    TempFolder dir;
    NullAudio audio;
    std::shared_ptr<const engine::AudioClip> shortClip, longClip;
};

TEST_F(AudioNullBackend, LoadsClipsAsTheMixerWould) {
    EXPECT_EQ(shortClip->name(), "blip");
    EXPECT_DOUBLE_EQ(shortClip->length(), 0.5);
    EXPECT_EQ(audio.LoadClip(dir.path() / "missing.wav"), nullptr);
    // Bytes that are not a WAV file give null just as a missing file does, so callers have one
    // failure to test for.
    EXPECT_EQ(audio.LoadClip(dir.Write("junk.wav", {'j', 'u', 'n', 'k'})), nullptr);
}

TEST_F(AudioNullBackend, OneShotEndsAfterItsLengthLoopGoesOn) {
    const auto once = audio.Play(*shortClip, 1.0f, false);
    const auto looped = audio.Play(*longClip, 1.0f, true);
    // The 0.5 s clip is still sounding at 0.4 s and over at 0.6 s.
    audio.Advance(0.4);
    EXPECT_TRUE(audio.IsPlaying(once));
    audio.Advance(0.2);
    EXPECT_FALSE(audio.IsPlaying(once));
    audio.Advance(2.0);  // 2.6 s into a 2 s loop
    EXPECT_TRUE(audio.IsPlaying(looped));
    // A loop's position wraps by its length: 2.6 - 2.0 = 0.6. The tolerance covers rounding in the
    // summed steps.
    EXPECT_NEAR(audio.position(looped), 0.6, 1e-9);
    EXPECT_EQ(audio.position(once), -1.0);
}

TEST_F(AudioNullBackend, StaleIdNeverReachesANewerVoice) {
    const auto first = audio.Play(*longClip, 1.0f, true);
    audio.Stop(first);
    // Started once the first voice is gone, when a backend that reused ids would be free to hand
    // out the same one again.
    const auto second = audio.Play(*longClip, 1.0f, true);
    EXPECT_NE(first, second);
    audio.Stop(first);
    audio.SetVoiceVolume(first, 0.0f);
    EXPECT_TRUE(audio.IsPlaying(second));
    EXPECT_FLOAT_EQ(audio.voiceVolume(second), 1.0f);
}

TEST_F(AudioNullBackend, RecordsStartsAndStopsWithTheirTime) {
    const auto music = audio.Play(*longClip, 0.5f, true);
    audio.Advance(1.0);
    audio.Play(*shortClip, 1.0f, false);
    audio.Stop(music);
    audio.Stop(music);  // a second stop has nothing to stop
    // Two starts and one stop; the record keeps call order, so the stop is at index 2, stamped
    // with the 1.0 s advanced before it.
    ASSERT_EQ(audio.events().size(), 3u);
    const AudioEvent& start = audio.events()[0];
    EXPECT_EQ(start.kind, AudioEvent::Kind::Play);
    EXPECT_EQ(start.clip, "tune");
    EXPECT_TRUE(start.loop);
    EXPECT_FLOAT_EQ(start.volume, 0.5f);
    EXPECT_EQ(audio.events()[2].kind, AudioEvent::Kind::Stop);
    EXPECT_EQ(audio.events()[2].voice, music);
    EXPECT_DOUBLE_EQ(audio.events()[2].time, 1.0);
    // Lists the clip names of starts only, in order; the stop adds nothing.
    EXPECT_EQ(audio.played(), (std::vector<std::string>{"tune", "blip"}));
}

TEST_F(AudioNullBackend, ListenersHearEveryPlayAlsoWhenMuted) {
    std::vector<std::string> heard;
    // Captured by reference because the id is known only once AddPlayListener has returned; the
    // callback reads it later, during the first Play.
    int selfRemoving = 0;
    selfRemoving = audio.AddPlayListener([&](const engine::AudioClip&, bool) {
        audio.RemovePlayListener(selfRemoving);  // removal from inside a callback is safe
    });
    // Added after the listener that removes itself: that removal, made while the first Play is
    // notifying, must not cost this one its "blip".
    const int id = audio.AddPlayListener([&](const engine::AudioClip& clip, bool loop) {
        heard.push_back(clip.name() + (loop ? "+loop" : ""));
    });
    audio.SetMuted(true);
    audio.Play(*shortClip, 1.0f, false);
    audio.Play(*longClip, 1.0f, true);
    audio.RemovePlayListener(id);
    audio.Play(*shortClip, 1.0f, false);
    EXPECT_EQ(heard, (std::vector<std::string>{"blip", "tune+loop"}));
}

TEST_F(AudioNullBackend, MasterVolumeAndMuteCombine) {
    audio.SetMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(audio.masterGain(), 0.5f);
    audio.SetMuted(true);
    EXPECT_FLOAT_EQ(audio.masterGain(), 0.0f);
    audio.SetMasterVolume(2.0f);  // clamped, and still muted
    EXPECT_FLOAT_EQ(audio.masterVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio.masterGain(), 0.0f);
    // The volume set during the mute takes effect now: 2.0 was clamped to 1.0, so the gain is 1.0.
    audio.SetMuted(false);
    EXPECT_FLOAT_EQ(audio.masterGain(), 1.0f);
}

// A headless game runs for days: what the backend keeps must not grow with the sounds played.
TEST_F(AudioNullBackend, KeepsABoundedRecordOfTheLatestEvents) {
    for (size_t i = 0; i < 5 * NullAudio::kKeptEvents; ++i) {
        audio.Play(*shortClip, 1.0f, false);
        audio.Advance(1.0);  // each sound has ended before the next
    }
    // The record may grow to twice the kept number before it is trimmed, but never shrinks below
    // that number once it has been reached.
    EXPECT_LE(audio.events().size(), 2 * NullAudio::kKeptEvents);
    EXPECT_GE(audio.events().size(), NullAudio::kKeptEvents);
    // The first sound starts at 0 and each later one a second after the last, so sound n starts at
    // n - 1. Finding the final start here shows that the oldest events are the ones dropped.
    EXPECT_DOUBLE_EQ(audio.events().back().time, 5.0 * NullAudio::kKeptEvents - 1.0);
    EXPECT_EQ(audio.playingCount(), 0) << "ended sounds are forgotten";
}

// With no backend installed (a headless game made in-process, as replays and tests make it) the
// stand-in is advanced too, so the sounds it starts end instead of piling up.
TEST(AudioFallbackBackend, SoundsEndAsTheEngineSteps) {
    TempFolder dir;
    engine::AudioBackend::Install(nullptr);
    engine::AudioBackend& fallback = engine::AudioBackend::current();
    const auto clip = fallback.LoadClip(dir.Write("blip.wav", MonoWav(1000, 500)));
    ASSERT_TRUE(clip);
    const auto voice = fallback.Play(*clip, 1.0f, false);
    ASSERT_TRUE(fallback.IsPlaying(voice));
    // Sixty steps of 1/60 s make one second, well past the clip's 0.5 s; nothing here calls
    // Advance, so the engine's step has to.
    for (int frame = 0; frame < 60; ++frame) engine::Engine::Step(1.0 / 60.0);
    EXPECT_FALSE(fallback.IsPlaying(voice));
}

}  // namespace
