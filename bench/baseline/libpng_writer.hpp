#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The screen capture writer as the game had it before its PNGs were compressed in bands: libpng
// on one thread, the fastest zlib level, run-length matching and the "up" filter, BGRA swapped
// by libpng. Kept here so the benchmarks measure the old way and the new side by side.
// Returns the error, "" when written.
std::string WritePngWithLibpng(const std::filesystem::path& file, int width, int height,
                               const std::vector<uint8_t>& bgra);
