/*
 * Opens fonts through SDL_ttf, one object for each resource path and pixel size, and draws a glyph
 * into the UI atlas the first time it is asked for. Font::Get tries the fonts already open, then
 * the names known to fail, and only then starts SDL_ttf and searches the resource roots. The
 * shared state has no lock, so calls must not overlap between threads.
 */
#include <SDL.h>
#include <SDL_ttf.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "engine/assets/resources.hpp"
#include "engine/ui/font.hpp"

namespace engine {
namespace {

class TtfFont final : public Font {
public:
    // Takes over the TTF_Font; the destructor closes it.
    TtfFont(TTF_Font* font, int size) : _font(font) {
        _pixelSize = size;
        _ascent = TTF_FontAscent(font);
        _descent = TTF_FontDescent(font);
        _lineSkip = TTF_FontLineSkip(font);
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
    ~TtfFont() override { TTF_CloseFont(_font); }

    float Kerning(uint32_t previous, uint32_t codepoint) override {
        // Zero stands for no previous character, so there is no pair to kern.
        if (previous == 0) return 0.0f;
        return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(_font, previous, codepoint));
    }

protected:
    Glyph Make(uint32_t codepoint) override {
        Glyph g;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics32(_font, codepoint, &minx, &maxx, &miny, &maxy, &advance) != 0) {
            return g;
        }
        g.advance = static_cast<float>(advance);
        // A blank such as a space has no ink but still needs its advance, so the glyph goes back
        // without a region.
        if (maxx <= minx || maxy <= miny) return g;
        SDL_Surface* cell =
            TTF_RenderGlyph32_Blended(_font, codepoint, SDL_Color{255, 255, 255, 255});
        if (!cell) return g;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(cell, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(cell);
        if (!rgba) return g;
        // The cell is the glyph's whole line box with its pen at x 0 and the ascent at the top;
        // keep only the inked part.
        SDL_LockSurface(rgba);
        const auto* px = static_cast<const uint8_t*>(rgba->pixels);
        // The box starts inside out; if no pixel has ink, x1 stays -1 and the test after the loop
        // skips the atlas.
        int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
        for (int y = 0; y < rgba->h; ++y) {
            // Rows are stepped by pitch, since SDL may pad them beyond four bytes a pixel.
            const uint8_t* row = px + static_cast<size_t>(y) * rgba->pitch;
            for (int x = 0; x < rgba->w; ++x) {
                if (row[x * 4 + 3] == 0) continue;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
        if (x1 >= x0 && y1 >= y0) {
            _scratch.resize(static_cast<size_t>(x1 - x0 + 1) * (y1 - y0 + 1) * 4);
            int w = x1 - x0 + 1, h = y1 - y0 + 1;
            for (int y = 0; y < h; ++y) {
                const uint8_t* row = px + static_cast<size_t>(y0 + y) * rgba->pitch;
                for (int x = 0; x < w; ++x) {
                    uint8_t* out = &_scratch[(static_cast<size_t>(y) * w + x) * 4];
                    out[0] = out[1] = out[2] = 255;  // white ink, tinted by the label's colour
                    out[3] = row[(x0 + x) * 4 + 3];
                }
            }
            g.region = UiAtlas::Add(w, h, _scratch.data(), w * 4);
            g.left = x0;
            // Counted downward from the baseline: with an ascent of 40 and the first inked row at
            // 10, top is -30, which is 30 pixels above it.
            g.top = y0 - _ascent;
            g.width = w;
            g.height = h;
        }
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
        return g;
    }

private:
    TTF_Font* _font;
    std::vector<uint8_t> _scratch;
};

// Fonts by resource and size; looked up by a view of the name, so a lookup allocates nothing.
struct FontKey {
    std::string path;
    int size;
};
struct FontKeyView {
    std::string_view path;
    int size;
};
struct FontKeyLess {
    using is_transparent = void;
    // Both key types have a path and a size, so one template compares them in any mix. The order
    // must be the same for each mix, or find would miss stored fonts.
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        int c = std::string_view(a.path).compare(std::string_view(b.path));
        return c != 0 ? c < 0 : a.size < b.size;
    }
};

struct State {
    bool initialised = false;
    std::map<FontKey, std::unique_ptr<Font>, FontKeyLess> fonts;
    // Holds paths without a size: after one failure the path is refused at every size, which
    // spares a disk search and a log line on each later call.
    std::set<std::string, std::less<>> missing;
};

State& S() {
    // Never deleted, so no font is closed by static destruction at exit, when SDL_ttf may already
    // be shut down.
    static auto* s = new State();
    return *s;
}

std::optional<std::filesystem::path> ResolveFont(std::string_view path) {
    if (!Resources::IsSafePath(path)) return std::nullopt;
    for (const auto& root : Resources::roots()) {
        // The bare path comes last, for names that carry their own extension. Roots are the outer
        // loop, so an .otf in an earlier root wins over a .ttf in a later one.
        for (const char* ext : {".ttf", ".otf", ""}) {
            std::filesystem::path file = root / (std::string(path) + ext);
            std::error_code ec;
            if (std::filesystem::is_regular_file(file, ec)) return file;
        }
    }
    return std::nullopt;
}

}  // namespace

const Glyph& Font::GetGlyph(uint32_t codepoint) {
    auto it = _glyphs.find(codepoint);
    if (it != _glyphs.end()) return it->second;
    // An empty glyph is stored as well, so a character the font cannot draw is tried just once.
    return _glyphs.emplace(codepoint, Make(codepoint)).first->second;
}

Font* Font::Get(std::string_view resourcePath, int pixelSize) {
    State& s = S();
    // Limited before the lookup, so sizes 0 and 1 share one entry.
    if (pixelSize < 1) pixelSize = 1;
    if (pixelSize > 512) pixelSize = 512;
    if (auto it = s.fonts.find(FontKeyView{resourcePath, pixelSize}); it != s.fonts.end()) {
        return it->second.get();
    }
    if (s.missing.count(resourcePath)) return nullptr;
    if (!s.initialised) {
        if (TTF_Init() != 0) {
            spdlog::error("text cannot be drawn: {}", TTF_GetError());
            // A failed start is not noted under missing, so the next call tries again.
            return nullptr;
        }
        s.initialised = true;
    }
    auto file = ResolveFont(resourcePath);
    TTF_Font* font = file ? TTF_OpenFont(file->string().c_str(), pixelSize) : nullptr;
    if (!font) {
        spdlog::error("font '{}' cannot be opened{}", resourcePath,
                      file ? std::string(": ") + TTF_GetError() : std::string(" (no such file)"));
        s.missing.emplace(resourcePath);
        return nullptr;
    }
    auto made = std::make_unique<TtfFont>(font, pixelSize);
    // Taken before the move below. The map owns the font, and the pointer holds until ClearAll.
    Font* raw = made.get();
    s.fonts.emplace(FontKey{std::string(resourcePath), pixelSize}, std::move(made));
    return raw;
}

void Font::ClearAll() {
    // Destroys the fonts, so pointers handed out by Get must not be used afterwards. SDL_ttf stays
    // started and the missing names stay noted.
    S().fonts.clear();
}

}  // namespace engine
