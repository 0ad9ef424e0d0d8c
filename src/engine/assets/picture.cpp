#include "engine/assets/picture.hpp"

namespace engine {

Picture::Picture(int width, int height, std::vector<uint8_t> rgbaTopDown, std::string path)
    : _width(width), _height(height), _rgba(std::move(rgbaTopDown)), _path(std::move(path)) {}

namespace {

// The movement test's rule on a channel byte, written as it reads on the colour.
bool DarkChannel(uint8_t v) {
    constexpr float k = 1.0f / 255.0f;
    return v * k < 0.01f;
}

}  // namespace

Color Picture::GetPixel(int column, int rowFromBottom) const {
    if (column < 0 || rowFromBottom < 0 || column >= _width || rowFromBottom >= _height ||
        _rgba.empty()) {
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
    int rowTopDown = _height - 1 - rowFromBottom;
    size_t i = (static_cast<size_t>(rowTopDown) * static_cast<size_t>(_width) +
                static_cast<size_t>(column)) *
               4;
    constexpr float k = 1.0f / 255.0f;
    return {_rgba[i] * k, _rgba[i + 1] * k, _rgba[i + 2] * k, _rgba[i + 3] * k};
}

bool Picture::opaque() const {
    if (_opaque < 0) {
        bool all = !_rgba.empty();
        for (size_t i = 3; i < _rgba.size() && all; i += 4) all = _rgba[i] == 255;
        _opaque = all ? 1 : 0;
    }
    return _opaque == 1;
}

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

bool Picture::IsDark(int column, int rowFromBottom) const {
    if (column < 0 || rowFromBottom < 0 || column >= _width || rowFromBottom >= _height) {
        return true;
    }
    const size_t i = static_cast<size_t>(_height - 1 - rowFromBottom) * static_cast<size_t>(_width) +
                     static_cast<size_t>(column);
    if (_rgba.empty()) return _dark.empty() || ((_dark[i / 64] >> (i % 64)) & 1u) != 0;
    return DarkChannel(_rgba[i * 4]) && DarkChannel(_rgba[i * 4 + 1]) &&
           DarkChannel(_rgba[i * 4 + 2]);
}

void Picture::KeepOnlyDarkMask() const {
    if (_rgba.empty()) return;
    const size_t count = static_cast<size_t>(_width) * static_cast<size_t>(_height);
    std::vector<uint64_t> dark((count + 63) / 64, 0);
    for (size_t i = 0; i < count; ++i) {
        if (DarkChannel(_rgba[i * 4]) && DarkChannel(_rgba[i * 4 + 1]) &&
            DarkChannel(_rgba[i * 4 + 2])) {
            dark[i / 64] |= uint64_t{1} << (i % 64);
        }
    }
    _dark = std::move(dark);
    std::vector<uint8_t>().swap(_rgba);
}

}  // namespace engine
