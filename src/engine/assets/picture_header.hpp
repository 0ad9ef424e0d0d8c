#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// What a picture file says about its size before it is decoded: a PNG's header, or an SVG's
// root element. An SVG is rendered at its width and height (in px, pt, pc, mm, cm or in, at
// 96 per inch, rounded up), and where one is missing, zero or relative (%, em, ex), at that side
// of its viewBox; failing both, at the extent of its drawing, which only rendering it tells.
struct PictureHeader {
    enum class Kind { Png, Svg };
    Kind kind = Kind::Png;
    // False for an SVG that gives neither a side nor a viewBox for it.
    bool sized = false;
    // The pixels it decodes to (negative when an SVG declares a negative side).
    int64_t width = 0;
    int64_t height = 0;
};

// Reads the size from the file's first bytes; nullopt for a file of another kind (or one that
// cannot be read), which is left to the decoder.
std::optional<PictureHeader> ReadPictureHeader(const std::filesystem::path& file);

// Why the game does not decode `file` at the size it declares, naming the file: a side longer
// than kMaxPictureSide, zero or negative, or an SVG without a size; nullopt when it may be
// decoded (or is of a kind whose size only the decoder knows).
std::optional<std::string> RefusedPictureSize(const std::filesystem::path& file);

// The same for an SVG rendered at a size of the caller's choosing.
std::optional<std::string> RefusedRenderSize(const std::filesystem::path& file, int width,
                                             int height);

}  // namespace engine
