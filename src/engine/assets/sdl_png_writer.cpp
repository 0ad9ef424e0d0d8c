// PNG files for screen captures. On the desktop through libpng, set for speed: a capture of a
// 1080 x 1920 screen is written in about 20 ms at the fastest zlib level, run-length matching
// and the "up" filter, where SDL_image's default settings took about 230 ms. Pixels read back
// in the renderer's own order (BGRA) are written as they are. The browser build has
// no libpng and writes through SDL_image.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <system_error>

#ifndef __EMSCRIPTEN__
#include <png.h>
#include <zlib.h>
#endif

#include "engine/assets/png_writer.hpp"

namespace engine {
namespace {

#ifndef __EMSCRIPTEN__
struct PngError {
    std::string* error;
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<PngError*>(png_get_error_ptr(png));
    if (sink && sink->error) *sink->error = message;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Writes the picture into `out`; false with `error` set when libpng or the file fails.
bool Encode(FILE* out, int width, int height, const uint8_t* rgba, PixelOrder order,
            std::string& error) {
    PngError sink{&error};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
    if (!png) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    // libpng reports its errors by a long jump back here; nothing below owns a resource that
    // the jump would leak except the two structs, freed on both ways out.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        if (error.empty()) error = "the picture could not be encoded";
        return false;
    }
    png_init_io(png, out);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_strategy(png, Z_RLE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    if (order == PixelOrder::BGRA) png_set_bgr(png);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
#endif

bool WriteTemp(const std::filesystem::path& temp, int width, int height,
               const std::vector<uint8_t>& rgba, PixelOrder order, std::string& error) {
#ifndef __EMSCRIPTEN__
    FILE* out = std::fopen(temp.string().c_str(), "wb");
    if (!out) {
        error = "cannot write in " + temp.parent_path().string() + ": " +
                std::error_code(errno, std::generic_category()).message();
        return false;
    }
    bool ok = Encode(out, width, height, rgba.data(), order, error);
    // A full disk shows at the flush or the close at the latest.
    if (std::fflush(out) != 0 && ok) {
        error = std::error_code(errno, std::generic_category()).message();
        ok = false;
    }
    if (std::fclose(out) != 0 && ok) {
        error = std::error_code(errno, std::generic_category()).message();
        ok = false;
    }
    return ok;
#else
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
    return ok;
#endif
}

}  // namespace

bool WritePngFile(const std::filesystem::path& file, int width, int height,
                  const std::vector<uint8_t>& rgbaTopDown, std::string& error, PixelOrder order) {
    if (width <= 0 || height <= 0 ||
        rgbaTopDown.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "the picture's pixels do not match its size";
        return false;
    }
    std::filesystem::path temp = file;
    temp += ".part";
    std::error_code ec;
    std::string why;
    if (!WriteTemp(temp, width, height, rgbaTopDown, order, why)) {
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
    return true;
}

}  // namespace engine
