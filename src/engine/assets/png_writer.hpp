#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// The byte order of a pixel in memory.
enum class PixelOrder { RGBA, BGRA };

// Writes pixels (top row first, 4 bytes each in `order`) as a PNG file. The file appears whole or
// not at all: the picture goes to a temporary file beside it, which is then renamed over `file`.
// False with a reason in `error` when the folder cannot be written, the disk is full or the pixels
// are not width x height x 4 bytes. Safe to call from any thread.
//
// The rows are compressed in `bands` bands side by side, one a thread (0: as many as the machine
// has cores, up to 8; 1: on the calling thread alone). `times`, when given, gets how long the
// compression and the file took.
struct PngWriteTimes {
    double encodeMs = 0.0;  // filtering and compressing the rows
    double fileMs = 0.0;    // writing, closing and renaming the file
};
bool WritePngFile(const std::filesystem::path& file, int width, int height,
                  const std::vector<uint8_t>& pixelsTopDown, std::string& error,
                  PixelOrder order = PixelOrder::RGBA, int bands = 0,
                  PngWriteTimes* times = nullptr);

}  // namespace engine
