#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/ui/atlas.hpp"

namespace engine {

// One glyph of a font at one pixel size, as laid out and as drawn from the atlas.
struct Glyph {
    float advance = 0.0f;  // pixels to the next pen position
    // The glyph's picture relative to the pen on the baseline: left, and top (y down).
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    AtlasRegion region;  // page null for a glyph with nothing to draw (a space)
};

// A font file at one pixel size. Glyphs are drawn into the UI atlas once, the first time a
// label needs them; after that a label that changes its text (a clock, a counter) finds them
// ready and allocates nothing.
class Font {
public:
    // The font resource ("Fonts/Lato-Regular": a .ttf or .otf under the asset folders) at
    // `pixelSize`; null (and one log line per resource) when it cannot be opened.
    static Font* Get(std::string_view resourcePath, int pixelSize);
    // Closes every font (their glyphs go with the atlas).
    static void ClearAll();

    virtual ~Font() = default;
    int pixelSize() const { return _pixelSize; }
    int ascent() const { return _ascent; }
    int descent() const { return _descent; }  // negative: below the baseline
    int lineSkip() const { return _lineSkip; }

    const Glyph& GetGlyph(uint32_t codepoint);
    // Extra pixels between two glyphs (negative to pull them together).
    virtual float Kerning(uint32_t previous, uint32_t codepoint) = 0;

protected:
    virtual Glyph Make(uint32_t codepoint) = 0;
    int _pixelSize = 0;
    int _ascent = 0;
    int _descent = 0;
    int _lineSkip = 0;

private:
    std::unordered_map<uint32_t, Glyph> _glyphs;
};

}  // namespace engine
