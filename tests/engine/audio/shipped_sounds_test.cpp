// Checks the sounds the build synthesises: every file the game asks for is there, decodes,
// is neither silent nor clipped, and the music (Ogg Vorbis) loops without a click.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include "engine/audio/wav_file.hpp"

namespace {

const std::filesystem::path kSounds =
    std::filesystem::path(NIGHTSHIFT_BINARY_DIR) / "assets/Sounds";

const char* const kEffects[] = {"levelLose",  "levelWin",  "takeMoney",  "startGame", "keyActive",
                                "revineHero", "deathHero", "hammer_hit", "burn"};

double PeakDb(const std::vector<std::int16_t>& s) {
    int peak = 0;
    for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return 20.0 * std::log10(std::max(peak, 1) / 32768.0);
}

TEST(AudioShippedSounds, EveryEffectIsAudibleShortAndUnclipped) {
    for (const char* name : kEffects) {
        std::string why;
        const auto pcm = engine::ReadWavPcm16(kSounds / (std::string(name) + ".wav"), &why);
        ASSERT_TRUE(pcm) << name << ": " << why;
        EXPECT_EQ(pcm->info.channels, 1) << name;
        EXPECT_EQ(pcm->info.sampleRate, 22050) << name;
        EXPECT_GT(pcm->info.seconds(), 0.2) << name;
        EXPECT_LT(pcm->info.seconds(), 4.0) << name << " is too long for an effect";
        const double peak = PeakDb(pcm->samples);
        EXPECT_LT(peak, -0.5) << name << " touches full scale";
        EXPECT_GT(peak, -6.0) << name << " is too quiet";
        // The first and last samples are faded to nothing: no click at the start or the end.
        EXPECT_LT(std::abs(pcm->samples.front()), 64) << name;
        EXPECT_LT(std::abs(pcm->samples.back()), 64) << name;
    }
}

// The music ships as Ogg Vorbis (streamed as it plays): decoded whole here to check it.
std::vector<std::int16_t> DecodeOgg(const std::filesystem::path& file, int& rate, int& channels) {
    std::vector<std::int16_t> samples;
    OggVorbis_File vf;
    if (ov_fopen(file.c_str(), &vf) != 0) return samples;
    const vorbis_info* info = ov_info(&vf, -1);
    rate = static_cast<int>(info->rate);
    channels = info->channels;
    char buffer[8192];
    int section = 0;
    for (;;) {
        long got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got <= 0) break;
        const auto* pcm = reinterpret_cast<const std::int16_t*>(buffer);
        samples.insert(samples.end(), pcm, pcm + got / 2);
    }
    ov_clear(&vf);
    return samples;
}

TEST(AudioShippedSounds, MusicIsLongAndLoopsWithoutAClick) {
    EXPECT_FALSE(std::filesystem::exists(kSounds / "gamePlayMusic.wav"))
        << "the music is to stream from its Ogg file, not lie whole in memory";
    int rate = 0;
    int channels = 0;
    const std::vector<std::int16_t> samples =
        DecodeOgg(kSounds / "gamePlayMusic.ogg", rate, channels);
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(channels, 1);
    EXPECT_GE(static_cast<double>(samples.size()) / rate, 60.0);
    const double peak = PeakDb(samples);
    EXPECT_LT(peak, -1.0);
    EXPECT_GT(peak, -6.0);
    // The jump from the last sample back to the first must be as small as ordinary steps
    // between neighbours in the music.
    std::vector<int> steps;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        steps.push_back(std::abs(samples[i] - samples[i - 1]));
    }
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const int usualStep = steps[steps.size() * 99 / 100];
    const int seam = std::abs(samples.front() - samples.back());
    EXPECT_LE(seam, usualStep) << "loop seam " << seam << " against a usual step of " << usualStep;
}

}  // namespace
