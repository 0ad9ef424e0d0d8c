#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The format and length of an Ogg Vorbis file, read from its first and last pages alone (the
// identification header and the last page's sample position), without decoding it.
struct OggInfo {
    int channels = 0;
    int sampleRate = 0;
    std::uint64_t frames = 0;  // samples per channel
    double seconds() const {
        return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0;
    }
};

// Nothing for a file that is not Ogg Vorbis, or is cut short; `error` then says why.
std::optional<OggInfo> ReadOggInfo(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace engine
