/*
 * Encodes a BGRA picture as an 8-bit RGBA PNG, writing to a ".part" file beside the target and
 * renaming it only once encoding and closing have both succeeded. A libpng failure jumps back into
 * the encoder, which frees the structs and returns false, leaving the message in the caller's
 * string. The pixel buffer must hold width * height * 4 bytes, with no padding between rows.
 */
#include "baseline/libpng_writer.hpp"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace {

// libpng requires its error handler not to return, so this saves the message and jumps to the
// setjmp in Encode.
void OnPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = message;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

bool Encode(FILE* out, int width, int height, const uint8_t* bgra, std::string& error) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    // The up filter turns bytes equal to those above into zeros, which run-length matching packs
    // cheaply.
    png_set_compression_strategy(png, Z_RLE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, bgra + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string WritePngWithLibpng(const std::filesystem::path& file, int width, int height,
                               const std::vector<uint8_t>& bgra) {
    std::filesystem::path temp = file;
    temp += ".part";
    FILE* out = std::fopen(temp.string().c_str(), "wb");
    if (!out) return std::error_code(errno, std::generic_category()).message();
    std::string error;
    bool ok = Encode(out, width, height, bgra.data(), error);
    // fclose stands first so the file is closed even after a failed encode, and a failed flush
    // counts as a failure too.
    ok = std::fclose(out) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, file, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        return error.empty() ? "the picture could not be written" : error;
    }
    return {};
}
