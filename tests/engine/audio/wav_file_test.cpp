/*
 * Builds WAV files byte by byte with the helpers from wav_test_files.hpp, writes them to a
 * temporary folder and reads them back. ReadWavInfo is checked for the header facts and for
 * refusals that give a reason, ReadWavPcm16 for the samples themselves.
 */
#include "engine/audio/wav_file.hpp"

#include <gtest/gtest.h>

#include "engine/audio/wav_test_files.hpp"

namespace {

using namespace audio_test;

TEST(AudioWavFile, ReadsFormatAndLength) {
    TempFolder dir;
    // 44100 samples over two channels make 22050 frames, which last 0.5 s at 44100 Hz.
    const auto file = dir.Write("a.wav", Riff({FormatChunk(2, 44100, 16),
                                               DataChunk(std::vector<std::int16_t>(2 * 22050))}));
    const auto info = engine::ReadWavInfo(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, 1);
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->sampleRate, 44100);
    EXPECT_EQ(info->bitsPerSample, 16);
    EXPECT_EQ(info->frames, 22050u);
    EXPECT_DOUBLE_EQ(info->seconds(), 0.5);
}

TEST(AudioWavFile, SkipsUnknownChunksWithTheirPadByte) {
    TempFolder dir;
    Bytes list;
    PutTag(list, "LIST");
    // The size field says 3 and leaves the pad out; a reader that trusted it alone would land on
    // the zero byte, one short of the next tag.
    Put(list, 3, 4);  // odd size: one pad byte follows
    Append(list, {'a', 'b', 'c', 0});
    const auto file =
        dir.Write("a.wav", Riff({list, FormatChunk(1, 22050, 16), list, DataChunk({1, -2, 3})}));
    const auto pcm = engine::ReadWavPcm16(file);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->samples, (std::vector<std::int16_t>{1, -2, 3}));
}

TEST(AudioWavFile, RefusesDamagedFiles) {
    Bytes cutData = Riff({FormatChunk(1, 22050, 16), DataChunk({1, 2, 3, 4})});
    // The data header still promises 8 bytes, but only 5 are left.
    cutData.resize(cutData.size() - 3);
    Bytes notWave = MonoWav(22050, 4);
    // Bytes 8 to 11 hold the WAVE tag, after RIFF and its size.
    notWave[8] = 'X';
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty file", {}},
        {"not WAVE", notWave},
        {"no format chunk", Riff({DataChunk({1, 2})})},
        {"no data chunk", Riff({FormatChunk(1, 22050, 16)})},
        {"data cut off", cutData},
        {"zero channels", Riff({FormatChunk(0, 22050, 16), DataChunk({1})})},
        {"zero rate", Riff({FormatChunk(1, 0, 16), DataChunk({1})})},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(engine::ReadWavInfo(dir.Write("bad.wav", c.bytes), &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    std::string why;
    EXPECT_FALSE(engine::ReadWavInfo(dir.path() / "missing.wav", &why));
    EXPECT_FALSE(why.empty());
}

TEST(AudioWavFile, Pcm16RefusesOtherEncodings) {
    TempFolder dir;
    // The header alone makes this 8-bit: it is well formed, so the info is read, but its samples
    // can't be taken as 16-bit.
    const auto eightBit = dir.Write("a.wav", Riff({FormatChunk(1, 22050, 8), DataChunk({0})}));
    EXPECT_TRUE(engine::ReadWavInfo(eightBit));
    EXPECT_FALSE(engine::ReadWavPcm16(eightBit));
}

}  // namespace
