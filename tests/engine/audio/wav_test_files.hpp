// Builds small WAV files for the audio tests, in a folder that is removed afterwards.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace audio_test {

using Bytes = std::vector<unsigned char>;

// Writes the low byte first, as WAV wants: 22050 in 4 bytes becomes 22 56 00 00 in hex. Bytes of v
// above the given count are dropped.
inline void Put(Bytes& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

inline void PutTag(Bytes& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

// Byte-wise: GCC 12 warns falsely about range inserts into an empty vector.
inline void Append(Bytes& out, const Bytes& more) {
    for (unsigned char b : more) out.push_back(b);
}

// Values go in unchecked, so tests can ask for zero channels or a zero rate. Stereo 16-bit at
// 44100 Hz gives 176400 bytes per second and 4 bytes per frame.
inline Bytes FormatChunk(int channels, int rate, int bits, int format = 1) {
    Bytes c;
    PutTag(c, "fmt ");
    Put(c, 16, 4);
    Put(c, format, 2);
    Put(c, channels, 2);
    Put(c, rate, 4);
    Put(c, rate * channels * bits / 8, 4);
    Put(c, channels * bits / 8, 2);
    Put(c, bits, 2);
    return c;
}

// Two bytes per sample keep the size even, so no pad byte is ever needed here.
inline Bytes DataChunk(const std::vector<std::int16_t>& samples) {
    Bytes c;
    PutTag(c, "data");
    Put(c, static_cast<std::uint32_t>(samples.size() * 2), 4);
    for (std::int16_t s : samples) Put(c, static_cast<std::uint16_t>(s), 2);
    return c;
}

// RIFF/WAVE around the given chunks.
inline Bytes Riff(const std::vector<Bytes>& chunks) {
    Bytes body;
    PutTag(body, "WAVE");
    for (const Bytes& c : chunks) Append(body, c);
    Bytes out;
    PutTag(out, "RIFF");
    // The size counts the WAVE tag and the chunks but not the 8 bytes of RIFF and size before
    // them. Odd chunks must arrive already padded, since nothing is added here.
    Put(out, static_cast<std::uint32_t>(body.size()), 4);
    Append(out, body);
    return out;
}

inline Bytes MonoWav(int rate, std::size_t frames) {
    return Riff({FormatChunk(1, rate, 16), DataChunk(std::vector<std::int16_t>(frames, 0))});
}

class TempFolder {
public:
    TempFolder() {
        // The process id keeps test programs running side by side apart, and the counter separates
        // folders within one process.
        _path =
            std::filesystem::temp_directory_path() /
            ("nightshift-audio-" + std::to_string(::getpid()) + "-" + std::to_string(Counter()++));
        std::filesystem::create_directories(_path);
    }
    ~TempFolder() {
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    std::filesystem::path Write(const std::string& name, const Bytes& bytes) const {
        const auto file = _path / name;
        // The unnamed stream closes at the end of this statement, so the bytes are written out
        // before a reader gets the path. Writing the same name again replaces the old content.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return file;
    }
    const std::filesystem::path& path() const { return _path; }

private:
    static int& Counter() {
        static int counter = 0;
        return counter;
    }
    std::filesystem::path _path;
};

}  // namespace audio_test
