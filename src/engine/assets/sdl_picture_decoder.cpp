#include <SDL.h>
#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstring>
#include <fstream>

#include "engine/assets/resources.hpp"

namespace engine {

namespace {

// The width and height a PNG file declares in its header, without decoding it; false when the
// file is no PNG (other kinds are left to the decoder).
bool PngSize(const std::filesystem::path& file, uint32_t& width, uint32_t& height) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(header, kSignature, sizeof kSignature) != 0) return false;
    if (std::memcmp(header + 12, "IHDR", 4) != 0) return false;
    const auto big = [&](int at) {
        return (uint32_t{header[at]} << 24) | (uint32_t{header[at + 1]} << 16) |
               (uint32_t{header[at + 2]} << 8) | uint32_t{header[at + 3]};
    };
    width = big(16);
    height = big(20);
    return true;
}

}  // namespace

std::shared_ptr<Picture> DecodePictureFile(const std::filesystem::path& file) {
    // A picture that declares more pixels than the game can use would take gigabytes to decode
    // (30000 x 30000 is 3.6 GB of pixels): refused from its header.
    if (uint32_t w = 0, h = 0;
        PngSize(file, w, h) && (w > kMaxPictureSide || h > kMaxPictureSide || w == 0 || h == 0)) {
        spdlog::error("picture {} is {} x {} pixels; at most {} a side is used", file.string(), w,
                      h, kMaxPictureSide);
        return nullptr;
    }
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) {
        spdlog::error("cannot load picture {}: {}", file.string(), IMG_GetError());
        return nullptr;
    }
    const int w = loaded->w;
    const int h = loaded->h;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Straight into the picture's own pixels: no second full-size copy on the way (a map
    // picture is 5.8 MB). Palettes and colour keys need SDL's surface conversion.
    const bool direct =
        !SDL_ISPIXELFORMAT_INDEXED(loaded->format->format) && SDL_HasColorKey(loaded) == SDL_FALSE;
    if (direct) {
        SDL_LockSurface(loaded);
        const int converted =
            SDL_ConvertPixels(w, h, loaded->format->format, loaded->pixels, loaded->pitch,
                              SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4);
        SDL_UnlockSurface(loaded);
        SDL_FreeSurface(loaded);
        if (converted != 0) return nullptr;
    } else {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (!rgba) return nullptr;
        SDL_LockSurface(rgba);
        for (int y = 0; y < h; ++y) {
            std::memcpy(
                pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4,
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(w) * 4);
        }
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
    }
    return std::make_shared<Picture>(w, h, std::move(pixels), file.string());
}

}  // namespace engine
