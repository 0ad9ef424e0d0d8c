// Checks the sounds the build synthesises: every file the game asks for is there, decodes,
// is neither silent nor clipped, and the music loops without a click.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

TEST(AudioShippedSounds, MusicIsLongAndLoopsWithoutAClick) {
    std::string why;
    const auto pcm = engine::ReadWavPcm16(kSounds / "gamePlayMusic.wav", &why);
    ASSERT_TRUE(pcm) << why;
    EXPECT_GE(pcm->info.seconds(), 60.0);
    const double peak = PeakDb(pcm->samples);
    EXPECT_LT(peak, -1.0);
    EXPECT_GT(peak, -6.0);
    // The jump from the last sample back to the first must be as small as ordinary steps
    // between neighbours in the music.
    std::vector<int> steps;
    for (std::size_t i = 1; i < pcm->samples.size(); ++i) {
        steps.push_back(std::abs(pcm->samples[i] - pcm->samples[i - 1]));
    }
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const int usualStep = steps[steps.size() * 99 / 100];
    const int seam = std::abs(pcm->samples.front() - pcm->samples.back());
    EXPECT_LE(seam, usualStep) << "loop seam " << seam << " against a usual step of " << usualStep;
}

}  // namespace
