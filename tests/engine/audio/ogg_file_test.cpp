/*
 * Reads the header facts of the music file in the build folder, then feeds the same reader broken
 * inputs, most made by cutting or patching that file's bytes in memory. The asset must be built
 * before these tests run.
 */
#include "engine/audio/ogg_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/wav_test_files.hpp"

namespace {

const std::filesystem::path kMusic =
    std::filesystem::path(NIGHTSHIFT_BINARY_DIR) / "assets/Sounds/gamePlayMusic.ogg";

// A file that can't be opened yields an empty string, which the size check in the damage test then
// catches.
std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OggFile, ReadsTheFormatAndLengthOfTheShippedMusic) {
    std::string why;
    const auto info = engine::ReadOggInfo(kMusic, &why);
    ASSERT_TRUE(info) << why;
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->sampleRate, 22050);
    EXPECT_GT(info->seconds(), 60.0);
    EXPECT_LT(info->seconds(), 200.0);
}

// Damaged files are refused with a reason, never read past their end.
TEST(OggFile, RefusesWhatIsNotWholeOggVorbis) {
    const std::string music = FileBytes(kMusic);
    ASSERT_GT(music.size(), 200u);
    std::string notVorbis = music;
    // The codec name sits at bytes 29 to 34, after the 27-byte page header, one segment length and
    // the packet type. Both names have six letters, so nothing shifts.
    notVorbis.replace(29, 6, "theora");
    std::string noEnd = music.substr(0, 58);  // the first page alone: no sample position
    // Bytes 6 to 13 are the page's 64-bit position; all ones is -1, meaning no packet ends here.
    noEnd[6] = noEnd[7] = noEnd[8] = noEnd[9] = noEnd[10] = noEnd[11] = noEnd[12] = noEnd[13] =
        '\xff';
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"a WAV", std::string(40, 'R')},
        {"cut inside the first page", music.substr(0, 30)},
        {"another codec", notVorbis},
        {"no page gives a length", noEnd},
    };
    audio_test::TempFolder dir;
    for (const auto& [name, bytes] : cases) {
        std::string why;
        auto file = dir.path() / "bad.ogg";
        std::ofstream(file, std::ios::binary) << bytes;
        EXPECT_FALSE(engine::ReadOggInfo(file, &why)) << name;
        EXPECT_FALSE(why.empty()) << name;
    }
    std::string why;
    EXPECT_FALSE(engine::ReadOggInfo(dir.path() / "missing.ogg", &why));
}

}  // namespace
