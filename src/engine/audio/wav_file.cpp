/*
 * Walks the chunks of a RIFF/WAVE file, either for its format and length alone or for its 16-bit
 * samples too. Both public readers go through OpenWav, which measures and opens the file, and
 * ReadHeader, which fills the format and stops the stream on the first sample byte. ReadWavPcm16
 * relies on that position to read the samples without seeking.
 */
#include "engine/audio/wav_file.hpp"

#include <cstring>
#include <fstream>

namespace engine {

namespace {

// Built byte by byte, so neither the host's byte order nor the alignment of `p` matters: 44 AC 00
// 00 gives 44100.
std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Returns false so that a check can record its reason and leave in one statement; a null `error`
// drops the reason.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// Walks the chunks; leaves the stream at the start of the sample data.
bool ReadHeader(std::ifstream& in, std::uint64_t fileSize, WavInfo& info, std::uint64_t& dataBytes,
                std::string* error) {
    unsigned char riff[12] = {};
    if (!in.read(reinterpret_cast<char*>(riff), 12)) return Fail(error, "shorter than a header");
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        return Fail(error, "not a RIFF/WAVE file");
    }
    bool haveFormat = false;
    std::uint64_t pos = 12;
    // `pos` mirrors the stream's offset, so every seek below must match what is added to it. Fewer
    // than 8 bytes left cannot hold a chunk header and end the walk.
    while (pos + 8 <= fileSize) {
        unsigned char chunk[8] = {};
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) break;
        const std::uint64_t size = Le32(chunk + 4);
        pos += 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) return Fail(error, "format chunk too short");
            unsigned char fmt[16] = {};
            if (!in.read(reinterpret_cast<char*>(fmt), 16))
                return Fail(error, "format chunk cut off");
            info.format = Le16(fmt);
            info.channels = Le16(fmt + 2);
            // A rate above 2147483647 turns negative here and is refused by the check below.
            info.sampleRate = static_cast<int>(Le32(fmt + 4));
            info.bitsPerSample = Le16(fmt + 14);
            if (info.channels < 1 || info.sampleRate < 1 || info.bitsPerSample < 8 ||
                info.bitsPerSample % 8 != 0) {
                return Fail(error, "unusable format (channels, rate or sample size)");
            }
            haveFormat = true;
            // Skips the format bytes past the 16 read, and the pad byte after an odd-sized chunk:
            // a size of 18 skips 2.
            in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return Fail(error, "sample data before the format chunk");
            // Summed in 64 bits, so a size near 4 GB cannot wrap past the check.
            if (pos + size > fileSize) return Fail(error, "sample data cut off");
            dataBytes = size;
            // At least 1 after the format check, so the division is defined. In 16-bit stereo a
            // frame is 4 bytes, and 10 data bytes count as 2 frames.
            const std::uint64_t frameBytes =
                static_cast<std::uint64_t>(info.channels) * (info.bitsPerSample / 8);
            info.frames = size / frameBytes;
            return true;
        } else {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
        pos += size + (size & 1);
    }
    return Fail(error, haveFormat ? "no sample data" : "no format chunk");
}

// Opens `file` and reads its header, leaving `in` at the sample data.
bool OpenWav(const std::filesystem::path& file, std::ifstream& in, WavInfo& info,
             std::uint64_t& dataBytes, std::string* error) {
    std::error_code ec;
    const std::uint64_t fileSize = std::filesystem::file_size(file, ec);
    in.open(file, std::ios::binary);
    // `ec` is tested before fileSize is used, since a failed file_size returns a huge value.
    if (ec || !in) return Fail(error, "cannot open the file");
    return ReadHeader(in, fileSize, info, dataBytes, error);
}

}  // namespace

std::optional<WavInfo> ReadWavInfo(const std::filesystem::path& file, std::string* error) {
    std::ifstream in;
    WavInfo info;
    std::uint64_t dataBytes = 0;
    if (!OpenWav(file, in, info, dataBytes, error)) return std::nullopt;
    return info;
}

std::optional<WavPcm16> ReadWavPcm16(const std::filesystem::path& file, std::string* error) {
    std::ifstream in;
    WavPcm16 out;
    std::uint64_t dataBytes = 0;
    if (!OpenWav(file, in, out.info, dataBytes, error)) return std::nullopt;
    if (out.info.format != 1 || out.info.bitsPerSample != 16) {
        Fail(error, "not 16-bit integer PCM");
        return std::nullopt;
    }
    std::vector<unsigned char> raw(dataBytes);
    if (!in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()))) {
        Fail(error, "sample data cut off");
        return std::nullopt;
    }
    out.samples.resize(raw.size() / 2);
    for (std::size_t i = 0; i < out.samples.size(); ++i) {
        out.samples[i] = static_cast<std::int16_t>(Le16(&raw[2 * i]));
    }
    return out;
}

}  // namespace engine
