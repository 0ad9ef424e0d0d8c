#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class Picture;

// `count` zero bytes, for a picture's pixels to be drawn into. (A vector sized at once is set to
// zero a byte at a time by the web build's size-optimised code: a long frame for a picture's
// worth of bytes in a browser. Here zeroed blocks are copied in.)
std::vector<uint8_t> ZeroBytes(size_t count);

// Makes a picture that is drawn within the view (Picture::drawnWithinView) at a smaller size
// from its rows, given one at a time, top first, without ever holding all its pixels: the
// same picture, to the byte, as Picture::ShrinkPixels makes of the whole.
class ShrinkingRows {
public:
    // Whether a width x height picture held at texelWidth x texelHeight is held smaller.
    static bool Shrinks(int width, int height, int texelWidth, int texelHeight);
    // Nothing is made unless Shrinks.
    ShrinkingRows(int width, int height, int texelWidth, int texelHeight);
    // The next row: `width` RGBA pixels.
    void Add(const uint8_t* rgba);
    // Once every row is in, the picture; null before, or when it does not shrink.
    std::shared_ptr<Picture> Take(std::string path);

    // Where destination texel `i` of `to` samples a source of `from` texels when a GPU draws
    // the whole source over the whole destination with linear filtering: its centre mapped
    // back, between texels `first` and `second` (the next, clamped to the edge), `weight`
    // 256ths of the way (the precision the software GL driver filters bytes with; with its
    // rounding, the result matches what it draws but for a few texels one off).
    struct Tap {
        int first, second, weight;
    };

private:
    friend class Picture;
    void Into(Picture& picture);

    int _width, _height, _texelWidth, _texelHeight;
    int _added = 0;    // source rows in
    int _emitted = 0;  // texel rows made
    std::vector<Tap> _across, _down;
    std::vector<uint8_t> _rows;  // the last two source rows
    std::vector<uint8_t> _rgba;  // the texels
    std::vector<uint64_t> _dark;
};

// The dark mask and the see-through check of a width x height picture, made of its rows a
// band at a time as they are made (a map painted a part a frame where there are no threads),
// so that neither is one scan of the whole picture in a single frame once it is drawn. The same
// mask and answer as the picture would make of its pixels itself.
class RowScan {
public:
    RowScan(int width, int height);
    // Rows up to `end` (top row first) of the picture's RGBA pixels, `rgbaTopDown` holding at
    // least those; rows scanned before are not scanned again.
    void ScanTo(const uint8_t* rgbaTopDown, int end);
    // Gives `picture`, made of the very pixels scanned, the mask and the answer, and says
    // whether it did: not unless every row was scanned and the picture has this size and its
    // pixels (it then makes its own when asked).
    bool Into(const Picture& picture);

private:
    int _width, _height;
    int _scanned = 0;
    bool _opaque = true;
    std::vector<uint64_t> _dark;
};

// A picture held in memory with readable pixels. Rows count from the bottom edge (row 0 is the
// bottom row), columns from the left, as the game's map arithmetic expects.
class Picture {
public:
    Picture(int width, int height, std::vector<uint8_t> rgbaTopDown, std::string path = "");

    int width() const { return _width; }
    int height() const { return _height; }
    const std::string& path() const { return _path; }
    // Channels from 0 to 1. A read outside the picture gives transparent black, and so does
    // every read once the picture kept only its dark mask (KeepOnlyDarkMask).
    Color GetPixel(int column, int rowFromBottom) const;
    // Whether the pixel is black to the map's movement test: r, g and b each under 0.01 (a
    // transparent black pixel is dark too). Outside the picture: dark, as GetPixel's
    // transparent black is.
    bool IsDark(int column, int rowFromBottom) const;

    // A big picture that, once it is drawn from a texture, is only read through IsDark (the
    // map): the backend then calls KeepOnlyDarkMask after making its texture. Set when the
    // picture is made; headless runs never make a texture, so there it keeps its pixels.
    bool keepOnlyDarkMaskWhenDrawn = false;
    // Trades the RGBA pixels (4 bytes each) for one bit a pixel saying whether it is dark.
    void KeepOnlyDarkMask() const;
    // A picture only ever drawn from its texture once that is made (a sprite loaded through
    // Resources, a big UI picture, whose touch tests read an alpha copy of its own): the
    // backend then gives its pixels up (DropPixels). Headless runs never make a texture, so
    // there it keeps them.
    bool dropPixelsWhenDrawn = false;
    void DropPixels() const { std::vector<uint8_t>().swap(_rgba); }
    // False once the pixels were given up for the dark mask: nothing can be made from them.
    bool hasPixels() const { return !_rgba.empty() || _width <= 0 || _height <= 0; }
    // RGBA bytes, top row first (as drawing backends want them), texelWidth() x texelHeight().
    const std::vector<uint8_t>& rgbaTopDown() const { return _rgba; }

    // A big opaque picture that is never drawn larger than the game's view (the map, which at
    // most fills it): where the view is smaller, the load keeps its pixels only at the size
    // it fills the view at (ShrinkPixels), and its texture is that size. Set when it is made.
    bool drawnWithinView = false;
    // Makes the dark mask from the pixels (IsDark reads it from now on), then scales the pixels
    // down to w x h, filtered as a GPU samples a picture it draws smaller (bilinear, texel
    // centres, edges clamped). The picture keeps its own size; GetPixel then reads nothing.
    // No-op unless w x h is smaller and the picture has its pixels.
    void ShrinkPixels(int w, int h);
    // The size of the pixels, and so of the texture made from them: the picture's own size
    // unless ShrinkPixels made them smaller.
    int texelWidth() const { return _texelWidth; }
    int texelHeight() const { return _texelHeight; }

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
    friend class ShrinkingRows;
    friend class RowScan;
    void MakeDarkMask() const;

    int _width;
    int _height;
    int _texelWidth;
    int _texelHeight;
    // The pixels; emptied by KeepOnlyDarkMask, which leaves _dark in their place (made before by
    // ShrinkPixels, which leaves smaller pixels).
    mutable std::vector<uint8_t> _rgba;
    mutable std::vector<uint64_t> _dark;  // one bit a pixel, rows top-down
    std::string _path;
    mutable int _changedFirst = 0;
    mutable int _changedEnd = 0;
    mutable int8_t _opaque = -1;  // not yet known
};

}  // namespace engine
