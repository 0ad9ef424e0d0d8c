#include <SDL.h>
#include <SDL_image.h>

#include <system_error>

#include "engine/assets/png_writer.hpp"

namespace engine {

bool WritePngFile(const std::filesystem::path& file, int width, int height,
                  const std::vector<uint8_t>& rgbaTopDown, std::string& error) {
    if (width <= 0 || height <= 0 ||
        rgbaTopDown.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "the picture's pixels do not match its size";
        return false;
    }
    // SDL only reads through the surface; the pixels stay ours.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgbaTopDown.data()), width, height,
                                           32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    std::filesystem::path temp = file;
    temp += ".part";
    const bool written = IMG_SavePNG(surface, temp.string().c_str()) == 0;
    SDL_FreeSurface(surface);
    std::error_code ec;
    if (!written) {
        error = "cannot write " + file.string() + ": " + IMG_GetError();
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = "cannot write " + file.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace engine
