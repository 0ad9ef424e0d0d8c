// A level's ghost path (the hint's dotted way), read as a play with a hint reads it, dotted,
// written and read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/play/ghost_path.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto points = ParseGhostPath(text);
    if (!points) return 0;
    if (GhostDots(*points, GhostPath::kDotSpacing).size() > GhostPath::kMaxDots) __builtin_trap();
    auto back = ParseGhostPath(GhostPathToJson(*points));
    if (!back || back->size() != points->size()) __builtin_trap();
    return 0;
}
