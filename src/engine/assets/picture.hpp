#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

// A picture held in memory with readable pixels. Rows count from the bottom edge (row 0 is the
// bottom row), columns from the left, as the game's map arithmetic expects.
class Picture {
public:
    Picture(int width, int height, std::vector<uint8_t> rgbaTopDown, std::string path = "");

    int width() const { return _width; }
    int height() const { return _height; }
    const std::string& path() const { return _path; }
    // Channels from 0 to 1. A read outside the picture gives transparent black.
    Color GetPixel(int column, int rowFromBottom) const;
    // RGBA bytes, top row first (as drawing backends want them).
    const std::vector<uint8_t>& rgbaTopDown() const { return _rgba; }

    float pixelsPerUnit = 100.0f;

    // Whether every pixel is fully opaque (none of them see-through), worked out on the first
    // ask and kept: a picture being drawn into (below) must not ask. A picture decoded on a
    // worker thread is asked there, so the main thread does not scan it.
    bool opaque() const;

    // Backend-side texture for this picture, made on first draw.
    mutable std::shared_ptr<void> texture;

    // Pictures that are drawn into after they were made (the UI's glyph and picture atlas):
    // write the pixels, then mark the rows changed; the backend uploads those rows before the
    // next draw.
    std::vector<uint8_t>& mutablePixels() { return _rgba; }
    void MarkRowsChanged(int firstRowTopDown, int rowCount);
    // Rows changed since the backend's last upload (top-down, empty when none).
    int changedFirstRow() const { return _changedFirst; }
    int changedRowEnd() const { return _changedEnd; }
    void ClearChangedRows() const { _changedFirst = _changedEnd = 0; }

private:
    int _width;
    int _height;
    std::vector<uint8_t> _rgba;
    std::string _path;
    mutable int _changedFirst = 0;
    mutable int _changedEnd = 0;
    mutable int8_t _opaque = -1;  // not yet known
};

}  // namespace engine
