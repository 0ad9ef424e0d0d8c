#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The format of a RIFF/WAVE file, read from its header alone.
struct WavInfo {
    int format = 0;  // 1 = integer PCM, 3 = float, 0xFFFE = extensible
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::uint64_t frames = 0;  // samples per channel
    double seconds() const {
        return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0;
    }
};

// Reads and checks the header: RIFF/WAVE, a sane "fmt " chunk, and a "data" chunk that fits in
// the file. On failure returns nothing and, when `error` is given, says why.
std::optional<WavInfo> ReadWavInfo(const std::filesystem::path& file, std::string* error = nullptr);

// 16-bit integer PCM samples, interleaved by channel.
struct WavPcm16 {
    WavInfo info;
    std::vector<std::int16_t> samples;
};

// Reads a whole 16-bit PCM file; nothing for any other encoding or a damaged file.
std::optional<WavPcm16> ReadWavPcm16(const std::filesystem::path& file,
                                     std::string* error = nullptr);

}  // namespace engine
