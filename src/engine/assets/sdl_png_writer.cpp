// PNG files for screen captures. On the desktop the file is put together here over zlib, made
// for speed: the rows are filtered "up" (a screen repeats itself from row to row far more than
// along a row) and cut into bands, each deflated at the fastest level on a thread of its own,
// pigz's way: every band but the last ends on a full flush, so the bands join into the one zlib
// stream a PNG holds, and their checksums combine (adler32_combine). An opaque picture (a
// screen) is written without its alpha, a quarter less to compress. A 1080 x 1920 capture of
// play compresses in under 20 ms on eight threads of a busy 15-core machine, where one thread
// takes about 45 ms and libpng at the same zlib settings about 60 (bench/capture_bench.cpp).
// Pixels read back in the renderer's own order (BGRA) are swapped while they are filtered. The
// browser build has no zlib and no threads: it writes through SDL_image.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#ifndef __EMSCRIPTEN__
#include <zlib.h>
#endif

#include "engine/assets/png_writer.hpp"

namespace engine {
namespace {

#ifndef __EMSCRIPTEN__
constexpr int kMaxBands = 8;
// Fewer rows than this in a band cost more in threads than they save.
constexpr int kMinBandRows = 64;
// Rows are filtered into a small buffer a few at a time, which stays in the cache while zlib
// reads it.
constexpr size_t kChunkBytes = 64 * 1024;

struct Band {
    int firstRow = 0;
    int rows = 0;
    std::vector<uint8_t> chunk;  // "IDAT" then the band's deflate data
    uLong adler = 1;             // of the band's filtered bytes
    uLong crc = 0;               // of `chunk`
    std::string error;
};

void PutU32(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v >> 24);
    at[1] = static_cast<uint8_t>(v >> 16);
    at[2] = static_cast<uint8_t>(v >> 8);
    at[3] = static_cast<uint8_t>(v);
}

// One row with the "up" filter (the row above subtracted, byte by byte; the first row of the
// picture as it is): RGB or RGBA out (Channels), from 4 bytes a pixel in either order.
template <int Channels, bool Bgra>
void FilterRowAs(const uint8_t* row, const uint8_t* above, int width, uint8_t* out) {
    constexpr int r = Bgra ? 2 : 0;
    constexpr int b = Bgra ? 0 : 2;
    *out++ = above ? 2 : 0;
    if (!above) {
        for (int x = 0; x < width; ++x, row += 4, out += Channels) {
            out[0] = row[r];
            out[1] = row[1];
            out[2] = row[b];
            if constexpr (Channels == 4) out[3] = row[3];
        }
        return;
    }
    for (int x = 0; x < width; ++x, row += 4, above += 4, out += Channels) {
        out[0] = static_cast<uint8_t>(row[r] - above[r]);
        out[1] = static_cast<uint8_t>(row[1] - above[1]);
        out[2] = static_cast<uint8_t>(row[b] - above[b]);
        if constexpr (Channels == 4) out[3] = static_cast<uint8_t>(row[3] - above[3]);
    }
}

// How the rows go into the file: 3 channels when every pixel is opaque (a screen always is;
// a quarter less to compress), else 4.
struct Layout {
    int channels = 4;
    bool bgra = false;
    size_t rowBytes(int width) const {
        return static_cast<size_t>(width) * static_cast<size_t>(channels) + 1;
    }
};

void FilterRow(const Layout& layout, const uint8_t* row, const uint8_t* above, int width,
               uint8_t* out) {
    if (layout.channels == 3) {
        layout.bgra ? FilterRowAs<3, true>(row, above, width, out)
                    : FilterRowAs<3, false>(row, above, width, out);
    } else {
        layout.bgra ? FilterRowAs<4, true>(row, above, width, out)
                    : FilterRowAs<4, false>(row, above, width, out);
    }
}

bool Opaque(const uint8_t* pixels, size_t count) {
    // Whole pixels ANDed together, byte by byte; alpha is the fourth byte in both orders.
    uint32_t all = 0xffffffffu;
    for (size_t i = 0; i < count; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, pixels + i * 4, 4);
        all &= pixel;
    }
    uint8_t bytes[4];
    std::memcpy(bytes, &all, 4);
    return bytes[3] == 0xff;
}

// Filters and deflates one band of rows into band.chunk (raw deflate, no zlib header).
void DeflateBand(Band& band, int width, const uint8_t* pixels, const Layout& layout,
                 bool last) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        band.error = "out of memory";
        return;
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t rowBytes = layout.rowBytes(width);
    const size_t rowsEach = std::max<size_t>(1, kChunkBytes / rowBytes);
    std::vector<uint8_t> filtered(rowsEach * rowBytes);
    // "IDAT", the deflate data; the worst case zlib promises, plus the flush's few bytes.
    band.chunk.resize(4 + deflateBound(&z, static_cast<uLong>(rowBytes * band.rows)) + 16);
    std::memcpy(band.chunk.data(), "IDAT", 4);
    z.next_out = band.chunk.data() + 4;
    z.avail_out = static_cast<uInt>(band.chunk.size() - 4);
    for (int y = 0; y < band.rows;) {
        const int n = std::min(static_cast<int>(rowsEach), band.rows - y);
        uint8_t* out = filtered.data();
        for (int i = 0; i < n; ++i, out += rowBytes) {
            const int row = band.firstRow + y + i;
            const uint8_t* at = pixels + static_cast<size_t>(row) * stride;
            FilterRow(layout, at, row > 0 ? at - stride : nullptr, width, out);
        }
        const size_t bytes = static_cast<size_t>(n) * rowBytes;
        band.adler = adler32(band.adler, filtered.data(), static_cast<uInt>(bytes));
        z.next_in = filtered.data();
        z.avail_in = static_cast<uInt>(bytes);
        y += n;
        const int flush = y < band.rows ? Z_NO_FLUSH : last ? Z_FINISH : Z_FULL_FLUSH;
        const int status = deflate(&z, flush);
        if (status == Z_STREAM_ERROR || z.avail_in != 0 || (flush == Z_FINISH && status != Z_STREAM_END)) {
            band.error = "the picture could not be compressed";
            deflateEnd(&z);
            return;
        }
    }
    band.chunk.resize(band.chunk.size() - z.avail_out);
    deflateEnd(&z);
    band.crc = crc32(0, band.chunk.data(), static_cast<uInt>(band.chunk.size()));
}

bool WriteChunk(FILE* out, const uint8_t* typeAndData, size_t dataBytes, uLong crc) {
    uint8_t length[4];
    uint8_t check[4];
    PutU32(length, static_cast<uint32_t>(dataBytes));
    PutU32(check, static_cast<uint32_t>(crc));
    return std::fwrite(length, 1, 4, out) == 4 &&
           std::fwrite(typeAndData, 1, dataBytes + 4, out) == dataBytes + 4 &&
           std::fwrite(check, 1, 4, out) == 4;
}

bool WriteChunk(FILE* out, const char* type, const uint8_t* data, size_t dataBytes) {
    std::vector<uint8_t> chunk(4 + dataBytes);
    std::memcpy(chunk.data(), type, 4);
    if (dataBytes) std::memcpy(chunk.data() + 4, data, dataBytes);
    return WriteChunk(out, chunk.data(), dataBytes,
                      crc32(0, chunk.data(), static_cast<uInt>(chunk.size())));
}

// The picture, compressed: its bands, each an IDAT chunk ready to write.
struct Compressed {
    int width = 0;
    int height = 0;
    Layout layout;
    std::vector<Band> bands;
};

// Filters and compresses the rows in `bandsWanted` bands (0: one a core, up to kMaxBands);
// false with `error` set when zlib fails.
bool Compress(Compressed& picture, const uint8_t* pixels, PixelOrder order, int bandsWanted,
              std::string& error) {
    const int height = picture.height;
    int count = bandsWanted;
    if (count <= 0) count = std::min(static_cast<int>(std::thread::hardware_concurrency()), kMaxBands);
    count = std::clamp(std::min(count, height / kMinBandRows), 1, kMaxBands);
    auto& bands = picture.bands;
    bands.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        bands[i].firstRow = static_cast<int>(static_cast<int64_t>(height) * i / count);
        bands[i].rows = static_cast<int>(static_cast<int64_t>(height) * (i + 1) / count) -
                        bands[i].firstRow;
    }
    picture.layout.bgra = order == PixelOrder::BGRA;
    picture.layout.channels =
        Opaque(pixels, static_cast<size_t>(picture.width) * static_cast<size_t>(height)) ? 3 : 4;
    auto deflateBand = [&](int i) {
        DeflateBand(bands[i], picture.width, pixels, picture.layout, i == count - 1);
    };
    // The first band on this thread, the others beside it; a thread that cannot be started
    // leaves its band to this one.
    std::vector<std::thread> helpers;
    std::vector<int> here{0};
    for (int i = 1; i < count; ++i) {
        try {
            helpers.emplace_back(deflateBand, i);
        } catch (const std::system_error&) {
            here.push_back(i);
        }
    }
    for (int i : here) deflateBand(i);
    for (auto& t : helpers) t.join();
    for (const Band& band : bands) {
        if (!band.error.empty()) {
            error = band.error;
            return false;
        }
    }
    return true;
}

// Writes the compressed picture as a PNG file into `out`; false when a write fails.
bool WriteCompressed(FILE* out, const Compressed& picture) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uint8_t header[13];
    PutU32(header, static_cast<uint32_t>(picture.width));
    PutU32(header + 4, static_cast<uint32_t>(picture.height));
    header[8] = 8;   // bits a channel
    header[9] = picture.layout.channels == 3 ? 2 : 6;  // RGB or RGBA
    header[10] = 0;  // deflate
    header[11] = 0;  // the five filters
    header[12] = 0;  // not interlaced
    // The zlib stream's header (32 KB window, fastest level) in an IDAT of its own, then a
    // band an IDAT, then the checksum of all the filtered rows.
    static const uint8_t kZlibHeader[2] = {0x78, 0x01};
    const size_t rowBytes = picture.layout.rowBytes(picture.width);
    const auto& bands = picture.bands;
    uLong adler = bands[0].adler;
    for (size_t i = 1; i < bands.size(); ++i) {
        adler = adler32_combine(
            adler, bands[i].adler,
            static_cast<z_off_t>(rowBytes * static_cast<size_t>(bands[i].rows)));
    }
    uint8_t trailer[4];
    PutU32(trailer, static_cast<uint32_t>(adler));
    bool ok = std::fwrite(kSignature, 1, 8, out) == 8 && WriteChunk(out, "IHDR", header, 13) &&
              WriteChunk(out, "IDAT", kZlibHeader, 2);
    for (const Band& band : bands) {
        ok = ok && WriteChunk(out, band.chunk.data(), band.chunk.size() - 4, band.crc);
    }
    return ok && WriteChunk(out, "IDAT", trailer, 4) && WriteChunk(out, "IEND", nullptr, 0);
}
#endif

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

#ifndef __EMSCRIPTEN__
std::string ErrnoText() {
    return std::error_code(errno, std::generic_category()).message();
}
#endif

bool WriteTemp(const std::filesystem::path& temp, int width, int height,
               const std::vector<uint8_t>& rgba, PixelOrder order, int bands, std::string& error,
               PngWriteTimes& times) {
#ifndef __EMSCRIPTEN__
    auto started = Clock::now();
    // Opened first: a folder that cannot be written costs no compression.
    FILE* out = std::fopen(temp.string().c_str(), "wb");
    if (!out) {
        error = "cannot write in " + temp.parent_path().string() + ": " + ErrnoText();
        return false;
    }
    times.fileMs = MsSince(started);
    started = Clock::now();
    Compressed picture;
    picture.width = width;
    picture.height = height;
    bool ok = Compress(picture, rgba.data(), order, bands, error);
    times.encodeMs = MsSince(started);
    started = Clock::now();
    if (ok && !WriteCompressed(out, picture)) {
        error = ErrnoText();
        ok = false;
    }
    // A full disk shows at the flush or the close at the latest.
    if (std::fflush(out) != 0 && ok) {
        error = ErrnoText();
        ok = false;
    }
    if (std::fclose(out) != 0 && ok) {
        error = ErrnoText();
        ok = false;
    }
    times.fileMs += MsSince(started);
    return ok;
#else
    (void)bands;
    const auto started = Clock::now();
    // SDL only reads through the surface; the pixels stay ours.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4,
        order == PixelOrder::BGRA ? SDL_PIXELFORMAT_BGRA32 : SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    const bool ok = IMG_SavePNG(surface, temp.string().c_str()) == 0;
    if (!ok) error = IMG_GetError();
    SDL_FreeSurface(surface);
    // SDL_image compresses and writes in one go.
    times.encodeMs = MsSince(started);
    return ok;
#endif
}

}  // namespace

bool WritePngFile(const std::filesystem::path& file, int width, int height,
                  const std::vector<uint8_t>& rgbaTopDown, std::string& error, PixelOrder order,
                  int bands, PngWriteTimes* times) {
    if (width <= 0 || height <= 0 ||
        rgbaTopDown.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "the picture's pixels do not match its size";
        return false;
    }
    std::filesystem::path temp = file;
    temp += ".part";
    std::error_code ec;
    std::string why;
    PngWriteTimes spent;
    const bool written = WriteTemp(temp, width, height, rgbaTopDown, order, bands, why, spent);
    const auto renaming = Clock::now();
    if (!written) {
        error = "cannot write " + file.string() + ": " + why;
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = "cannot write " + file.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    spent.fileMs += MsSince(renaming);
    if (times) *times = spent;
    return true;
}

}  // namespace engine
