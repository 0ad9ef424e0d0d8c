#include <SDL.h>
#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstring>

#include "engine/assets/picture_header.hpp"
#include "engine/assets/resources.hpp"

namespace engine {

std::shared_ptr<Picture> DecodePictureFile(const std::filesystem::path& file) {
    // A picture that declares more pixels than the game can use would take gigabytes to decode
    // (30000 x 30000 is 3.6 GB of pixels): refused from its header, or an SVG's root element.
    if (const auto refused = RefusedPictureSize(file)) {
        spdlog::error("{}", *refused);
        return nullptr;
    }
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) {
        spdlog::error("cannot load picture {}: {}", file.string(), IMG_GetError());
        return nullptr;
    }
    const int w = loaded->w;
    const int h = loaded->h;
    std::vector<uint8_t> pixels = ZeroBytes(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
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
