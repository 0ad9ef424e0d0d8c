#include "engine/audio/ogg_file.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace engine {
namespace {

// An Ogg page header: "OggS", version, flags, the 64-bit sample position at byte 6.
constexpr size_t kPageHeader = 27;
// The last page lies within this much of the end (a page holds at most 65,307 bytes).
constexpr std::streamoff kTail = 65536 + kPageHeader;

std::optional<OggInfo> Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return std::nullopt;
}

uint64_t Le(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

std::optional<OggInfo> ReadOggInfo(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(error, "cannot open the file");
    // The first page holds the identification header alone: page header, one lacing byte,
    // then packet type 1, "vorbis", version, channels, rate.
    unsigned char head[kPageHeader + 1 + 16] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (in.gcount() != static_cast<std::streamsize>(sizeof head)) return Fail(error, "too short");
    if (std::memcmp(head, "OggS", 4) != 0) return Fail(error, "not an Ogg file");
    const unsigned char* id = head + kPageHeader + head[26];
    if (head[26] != 1 || id + 16 > head + sizeof head) {
        return Fail(error, "the first page is not a Vorbis header");
    }
    if (id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0) {
        return Fail(error, "not Ogg Vorbis");
    }
    OggInfo info;
    info.channels = id[11];
    info.sampleRate = static_cast<int>(Le(id + 12, 4));
    if (info.channels < 1 || info.sampleRate < 1) return Fail(error, "no channels or no rate");

    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    const std::streamoff start = std::max<std::streamoff>(0, size - kTail);
    std::vector<unsigned char> tail(static_cast<size_t>(size - start));
    in.seekg(start);
    in.read(reinterpret_cast<char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
    if (!in) return Fail(error, "cannot read the end of the file");
    for (size_t i = tail.size() >= kPageHeader ? tail.size() - kPageHeader + 1 : 0; i-- > 0;) {
        if (std::memcmp(&tail[i], "OggS", 4) != 0) continue;
        uint64_t position = Le(&tail[i + 6], 8);
        // All ones: no packet ends on this page; an earlier one tells.
        if (position == ~uint64_t{0}) continue;
        info.frames = position;
        return info;
    }
    return Fail(error, "no page gives the length");
}

}  // namespace engine
