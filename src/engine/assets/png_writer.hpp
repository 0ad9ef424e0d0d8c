#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Writes RGBA pixels (top row first) as a PNG file. The file appears whole or not at all: the
// picture goes to a temporary file beside it, which is then renamed over `file`. False with a
// reason in `error` when the folder cannot be written, the disk is full or the pixels are not
// width x height x 4 bytes. Safe to call from any thread.
bool WritePngFile(const std::filesystem::path& file, int width, int height,
                  const std::vector<uint8_t>& rgbaTopDown, std::string& error);

}  // namespace engine
