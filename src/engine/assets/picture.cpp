/*
 * Keeps a picture's RGBA bytes top row first while callers read it by rows counted from the
 * bottom. Beside the pixels it can hold a mask of one bit a pixel, at the picture's full size,
 * which answers IsDark once the pixels are shrunk or freed. That mask comes from the whole picture
 * (MakeDarkMask), from bands of rows (RowScan) or from rows being scaled down (ShrinkingRows), and
 * all three use DarkChannel so they agree. RowScan and ShrinkingRows take rows in order from the
 * top, then hand their buffers over by move.
 */
#include "engine/assets/picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

std::vector<uint8_t> ZeroBytes(size_t count) {
    static constexpr uint8_t kZeros[4096] = {};
    std::vector<uint8_t> bytes;
    bytes.reserve(count);
    while (bytes.size() < count) {
        // The last block is cut to what is left: 10000 bytes are copied as 4096, 4096 and 1808.
        // Space was reserved for all of them, so no insert reallocates.
        const size_t n = std::min(sizeof kZeros, count - bytes.size());
        bytes.insert(bytes.end(), kZeros, kZeros + n);
    }
    return bytes;
}

Picture::Picture(int width, int height, std::vector<uint8_t> rgbaTopDown, std::string path)
    : _width(width),
      _height(height),
      _texelWidth(width),
      _texelHeight(height),
      _rgba(std::move(rgbaTopDown)),
      _path(std::move(path)) {}

namespace {

// The movement test's rule on a channel byte, written as it reads on the colour.
bool DarkChannel(uint8_t v) {
    // Bytes 0, 1 and 2 are dark (2/255 is about 0.0078) and 3 is not (about 0.0118).
    constexpr float k = 1.0f / 255.0f;
    return v * k < 0.01f;
}

}  // namespace

Color Picture::GetPixel(int column, int rowFromBottom) const {
    // After ShrinkPixels the buffer has another row length, so an index worked out from _width
    // would land on the wrong texel; such reads give transparent black.
    if (column < 0 || rowFromBottom < 0 || column >= _width || rowFromBottom >= _height ||
        _rgba.empty() || _texelWidth != _width || _texelHeight != _height) {
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
    // In a picture 10 rows high, row 0 from the bottom is row 9 of the buffer.
    int rowTopDown = _height - 1 - rowFromBottom;
    size_t i = (static_cast<size_t>(rowTopDown) * static_cast<size_t>(_width) +
                static_cast<size_t>(column)) *
               4;
    constexpr float k = 1.0f / 255.0f;
    return {_rgba[i] * k, _rgba[i + 1] * k, _rgba[i + 2] * k, _rgba[i + 3] * k};
}

// Scans up to the first alpha byte below 255 and keeps the answer in _opaque, where -1 means not
// asked yet. A picture without pixels counts as not opaque and that is kept too, so ask before the
// pixels are given up.
bool Picture::opaque() const {
    if (_opaque < 0) {
        bool all = !_rgba.empty();
        for (size_t i = 3; i < _rgba.size() && all; i += 4) all = _rgba[i] == 255;
        _opaque = all ? 1 : 0;
    }
    return _opaque == 1;
}

// Keeps one range, end excluded, that covers all marks since the last clear. Marking 3 rows from 2
// and then 2 rows from 10 gives 2 to 12, so the untouched rows between are included.
void Picture::MarkRowsChanged(int firstRowTopDown, int rowCount) {
    int end = firstRowTopDown + rowCount;
    if (_changedEnd <= _changedFirst) {
        _changedFirst = firstRowTopDown;
        _changedEnd = end;
    } else {
        _changedFirst = _changedFirst < firstRowTopDown ? _changedFirst : firstRowTopDown;
        _changedEnd = _changedEnd > end ? _changedEnd : end;
    }
}

// The mask wins over the pixels once it exists, so pixels written after that do not change the
// answer. With neither mask nor pixels everything is dark.
bool Picture::IsDark(int column, int rowFromBottom) const {
    if (column < 0 || rowFromBottom < 0 || column >= _width || rowFromBottom >= _height) {
        return true;
    }
    // Bit i belongs to pixel i counted from the top left: pixel 70 is bit 6 of word 1. The index
    // uses the picture's own size, which the mask keeps even when the texels are fewer.
    const size_t i = static_cast<size_t>(_height - 1 - rowFromBottom) * static_cast<size_t>(_width) +
                     static_cast<size_t>(column);
    if (_rgba.empty() || !_dark.empty()) {
        return _dark.empty() || ((_dark[i / 64] >> (i % 64)) & 1u) != 0;
    }
    return DarkChannel(_rgba[i * 4]) && DarkChannel(_rgba[i * 4 + 1]) &&
           DarkChannel(_rgba[i * 4 + 2]);
}

void Picture::KeepOnlyDarkMask() const {
    // A second call, or one after the pixels were dropped, has nothing to read and leaves any mask
    // as it is.
    if (_rgba.empty()) return;
    if (_dark.empty()) MakeDarkMask();
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity. The
    // mask has to be made before this.
    std::vector<uint8_t>().swap(_rgba);
}

// Reads _width x _height pixels, so it must run while the buffer is at full size. Shrunk pictures
// already carry a mask, and KeepOnlyDarkMask then skips this call.
void Picture::MakeDarkMask() const {
    const size_t count = static_cast<size_t>(_width) * static_cast<size_t>(_height);
    // Rounded up to whole words: 100 pixels take 2 words of 64 bits.
    std::vector<uint64_t> dark((count + 63) / 64, 0);
    for (size_t i = 0; i < count; ++i) {
        if (DarkChannel(_rgba[i * 4]) && DarkChannel(_rgba[i * 4 + 1]) &&
            DarkChannel(_rgba[i * 4 + 2])) {
            dark[i / 64] |= uint64_t{1} << (i % 64);
        }
    }
    _dark = std::move(dark);
}

// Negative sides become 0 before the cast to size_t, which would otherwise turn them into huge
// counts. _dark is sized from _width and _height, so it must stay declared after them.
RowScan::RowScan(int width, int height)
    : _width(std::max(width, 0)),
      _height(std::max(height, 0)),
      _dark((static_cast<size_t>(_width) * static_cast<size_t>(_height) + 63) / 64, 0) {}

void RowScan::ScanTo(const uint8_t* rgbaTopDown, int end) {
    end = std::min(end, _height);
    // Goes on from the row where the last call stopped; an `end` at or before it does nothing.
    for (; _scanned < end; ++_scanned) {
        const size_t first = static_cast<size_t>(_scanned) * static_cast<size_t>(_width);
        for (size_t i = first; i < first + static_cast<size_t>(_width); ++i) {
            const uint8_t* p = rgbaTopDown + i * 4;
            if (DarkChannel(p[0]) && DarkChannel(p[1]) && DarkChannel(p[2])) {
                _dark[i / 64] |= uint64_t{1} << (i % 64);
            }
            _opaque = _opaque && p[3] == 255;
        }
    }
}

// Writes the mutable fields of a const picture. A refusal changes nothing on either side, so the
// scan can go on and be offered again.
bool RowScan::Into(const Picture& picture) {
    if (_scanned < _height || picture._width != _width || picture._height != _height ||
        picture._texelWidth != _width || picture._texelHeight != _height ||
        picture._rgba.size() != static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4) {
        return false;
    }
    picture._dark = std::move(_dark);
    // An empty picture is not opaque, the same answer opaque() gives.
    picture._opaque = _opaque && !picture._rgba.empty() ? 1 : 0;
    // The mask now belongs to the picture. With the count back at 0, a second call is refused for
    // any picture that has rows.
    _dark.clear();
    _scanned = 0;
    return true;
}

namespace {

using Tap = ShrinkingRows::Tap;

// The weight is in 256ths, and adding 128 rounds to the nearest value: from 0 to 255 at weight 64
// is (16320 + 128) >> 8 = 64.
int Lerp(int a, int b, int weight) {
    return a + (((b - a) * weight + 128) >> 8);
}

std::vector<Tap> Taps(int from, int to) {
    std::vector<Tap> taps(static_cast<size_t>(to));
    const double scale = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        // Taking 3 texels to 2 gives 0.25 and 1.75: texels 0 and 1 at weight 64, then 1 and 2 at
        // weight 192.
        const double at = (i + 0.5) * scale - 0.5;
        const double floor = std::floor(at);
        const int first = static_cast<int>(floor);
        Tap& t = taps[static_cast<size_t>(i)];
        t.first = std::clamp(first, 0, from - 1);
        // The clamp matters for a side that keeps its size: its last texel has no next one and
        // uses itself twice, at weight 0.
        t.second = std::clamp(first + 1, 0, from - 1);
        t.weight = static_cast<int>(static_cast<float>(at - floor) * 256.0f);
    }
    return taps;
}

}  // namespace

ShrinkingRows::ShrinkingRows(int width, int height, int texelWidth, int texelHeight)
    : _width(width), _height(height), _texelWidth(texelWidth), _texelHeight(texelHeight) {
    // Leaves _rgba empty, which Add and Take check to do nothing.
    if (!Shrinks(width, height, texelWidth, texelHeight)) return;
    _rows.resize(static_cast<size_t>(width) * 4 * 2);
    _rgba.resize(static_cast<size_t>(texelWidth) * static_cast<size_t>(texelHeight) * 4);
    _dark.assign((static_cast<size_t>(width) * static_cast<size_t>(height) + 63) / 64, 0);
}

// Neither side may grow and at least one must get smaller: 100 x 50 to 100 x 25 shrinks, to 100 x
// 50 or 50 x 60 does not.
bool ShrinkingRows::Shrinks(int width, int height, int texelWidth, int texelHeight) {
    return texelWidth > 0 && texelHeight > 0 && texelWidth <= width && texelHeight <= height &&
           (texelWidth < width || texelHeight < height);
}

void ShrinkingRows::Add(const uint8_t* rgba) {
    if (_rgba.empty() || _added >= _height) return;
    if (_across.empty()) {
        _across = Taps(_width, _texelWidth);
        _down = Taps(_height, _texelHeight);
    }
    const int row = _added++;
    const size_t stride = static_cast<size_t>(_width) * 4;
    // Source rows are kept two deep, by the parity of their number.
    std::memcpy(_rows.data() + static_cast<size_t>(row % 2) * stride, rgba, stride);
    // The mask is taken from the source rows before filtering, since blended texels would move the
    // edges of dark areas.
    const size_t first = static_cast<size_t>(row) * static_cast<size_t>(_width);
    for (size_t x = 0; x < static_cast<size_t>(_width); ++x) {
        const uint8_t* p = rgba + x * 4;
        if (DarkChannel(p[0]) && DarkChannel(p[1]) && DarkChannel(p[2])) {
            _dark[(first + x) / 64] |= uint64_t{1} << ((first + x) % 64);
        }
    }
    // Every texel row whose two source rows are in by now.
    while (_emitted < _texelHeight && _down[static_cast<size_t>(_emitted)].second <= row) {
        // A texel row is made as soon as its second source row arrives, while the row before is
        // still in the other slot. From 3 rows to 2, source row 1 completes texel row 0, and
        // source row 2 completes texel row 1 from rows 1 and 2.
        const Tap& down = _down[static_cast<size_t>(_emitted)];
        const uint8_t* top = _rows.data() + static_cast<size_t>(down.first % 2) * stride;
        const uint8_t* bottom = _rows.data() + static_cast<size_t>(down.second % 2) * stride;
        uint8_t* out = _rgba.data() + static_cast<size_t>(_emitted) * _texelWidth * 4;
        for (const Tap& col : _across) {
            const size_t a = static_cast<size_t>(col.first) * 4;
            const size_t b = static_cast<size_t>(col.second) * 4;
            for (size_t c = 0; c < 4; ++c) {
                // Blends across in both rows first and then down; each step rounds, so another
                // order could change a byte.
                const int upper = Lerp(top[a + c], top[b + c], col.weight);
                const int lower = Lerp(bottom[a + c], bottom[b + c], col.weight);
                *out++ = static_cast<uint8_t>(Lerp(upper, lower, down.weight));
            }
        }
        ++_emitted;
    }
}

// Moves the buffers out, so the picture can be taken once.
std::shared_ptr<Picture> ShrinkingRows::Take(std::string path) {
    if (_rgba.empty() || _added < _height) return nullptr;
    auto picture = std::make_shared<Picture>(_width, _height, std::vector<uint8_t>{},
                                             std::move(path));
    Into(*picture);
    return picture;
}

// Sets the texel size together with the pixels, as readers compare it with the picture's size. The
// cached opaque answer is left alone.
void ShrinkingRows::Into(Picture& picture) {
    picture._rgba = std::move(_rgba);
    picture._dark = std::move(_dark);
    picture._texelWidth = _texelWidth;
    picture._texelHeight = _texelHeight;
    std::vector<uint8_t>().swap(_rows);
}

void Picture::ShrinkPixels(int w, int h) {
    // The size check also turns away a picture that was already shrunk or has lost its pixels.
    if (!ShrinkingRows::Shrinks(_width, _height, w, h) ||
        _rgba.size() != static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4) {
        return;
    }
    ShrinkingRows rows(_width, _height, w, h);
    for (int y = 0; y < _height; ++y) rows.Add(_rgba.data() + static_cast<size_t>(y) * _width * 4);
    rows.Into(*this);
}

}  // namespace engine
