#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/null_audio.hpp"
#include "engine/audio/wav_test_files.hpp"
#include "support/scoped_env.hpp"

namespace {

using namespace audio_test;

// The real mixer on SDL's dummy driver: it mixes on its own thread but reaches no speaker.
class AudioSdlBackend : public ::testing::Test {
protected:
    void SetUp() override {
        audio = engine::MakeSdlAudio();
        ASSERT_FALSE(audio->silent()) << "the dummy driver should open";
        clip = audio->LoadClip(dir.Write("tone.wav", MonoWav(22050, 22050)));
        ASSERT_TRUE(clip);
    }
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    TempFolder dir;
    std::unique_ptr<engine::AudioBackend> audio;
    std::shared_ptr<const engine::AudioClip> clip;
};

TEST_F(AudioSdlBackend, LoadsWithTheFilesLength) {
    EXPECT_EQ(clip->name(), "tone");
    EXPECT_NEAR(clip->length(), 1.0, 1e-3);
    EXPECT_EQ(audio->LoadClip(dir.path() / "missing.wav"), nullptr);
}

TEST_F(AudioSdlBackend, StopsOnlyTheVoiceItWasGiven) {
    const auto first = audio->Play(*clip, 1.0f, true);
    ASSERT_NE(first, engine::kNoVoice);
    EXPECT_TRUE(audio->IsPlaying(first));
    audio->Stop(first);
    EXPECT_FALSE(audio->IsPlaying(first));
    // The freed channel is likely taken again; the old id must not reach the new voice.
    const auto second = audio->Play(*clip, 1.0f, true);
    audio->Stop(first);
    EXPECT_TRUE(audio->IsPlaying(second));
    audio->StopAll();
    EXPECT_FALSE(audio->IsPlaying(second));
}

TEST_F(AudioSdlBackend, RefusesClipsOfAnotherBackend) {
    engine::NullAudio other;
    const auto foreign = other.LoadClip(dir.path() / "tone.wav");
    ASSERT_TRUE(foreign);
    EXPECT_EQ(audio->Play(*foreign, 1.0f, false), engine::kNoVoice);
}

// Music streams from its Ogg file: one plays at a time, and it answers like any other voice.
TEST_F(AudioSdlBackend, StreamsOggMusicAsAVoiceOfItsOwn) {
    const auto music = audio->LoadClip(std::filesystem::path(NIGHTSHIFT_BINARY_DIR) /
                                       "assets/Sounds/gamePlayMusic.ogg");
    ASSERT_TRUE(music);
    EXPECT_GT(music->length(), 60.0);
    const auto theme = audio->Play(*music, 0.5f, true);
    const auto effect = audio->Play(*clip, 1.0f, true);
    ASSERT_NE(theme, engine::kNoVoice);
    EXPECT_TRUE(audio->IsPlaying(theme));
    audio->SetVoiceVolume(theme, 0.2f);
    audio->Stop(effect);
    EXPECT_TRUE(audio->IsPlaying(theme)) << "stopping an effect leaves the music";
    const auto again = audio->Play(*music, 0.5f, false);
    EXPECT_FALSE(audio->IsPlaying(theme)) << "the newer music took over";
    EXPECT_TRUE(audio->IsPlaying(again));
    audio->StopAll();
    EXPECT_FALSE(audio->IsPlaying(again));
}

// The mixer opens with the first clip read, on whichever load thread reads it: reads that meet
// on a fresh backend all wait for the one opening and get their clips, and they play on it
// (with the master volume that was set before it opened).
TEST(AudioSdlOpening, FirstReadsOnSeveralThreadsShareOneOpening) {
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    TempFolder dir;
    const auto file = dir.Write("tone.wav", MonoWav(22050, 2205));
    const auto audio = engine::MakeSdlAudio();
    audio->SetMasterVolume(0.5f);
    constexpr int kReaders = 4;
    std::array<std::shared_ptr<const engine::AudioClip>, kReaders> clips;
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.emplace_back([&, i] { clips[i] = audio->LoadClip(file); });
    }
    for (auto& reader : readers) reader.join();
    for (const auto& clip : clips) {
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip->length(), 0.1, 1e-3);
    }
    EXPECT_FALSE(audio->silent());
    const auto voice = audio->Play(*clips[0], 1.0f, true);
    EXPECT_TRUE(audio->IsPlaying(voice));
}

TEST(AudioSdlFallback, NoDeviceMeansASilentBackend) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    const auto audio = engine::MakeSdlAudio();
    EXPECT_TRUE(audio->silent());
}

}  // namespace
