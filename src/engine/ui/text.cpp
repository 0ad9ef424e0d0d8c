/*
 * Turns a tagged string into positioned glyph quads. Parse flattens the string into characters
 * that carry their own colour and size, Layout breaks these into lines, measures them and, when
 * asked, emits glyphs, and Populate colours and draws those. EnsureLayout joins the steps and
 * returns early while a hash of the inputs is unchanged. Layout and its helpers read _layoutScale
 * and the cached last font, so a caller sets the scale and resets that cache first. Glyphs are
 * measured in pixels and divided by the scale to get canvas units.
 */
#include "engine/ui/text.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "engine/ui/canvas.hpp"
#include "engine/ui/font.hpp"

namespace engine {
namespace {

// Decodes one UTF-8 character at `i`, moving `i` past it; a broken byte reads as U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    // The caller must make sure that `i` is inside the string.
    auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    // The lead byte tells how many continuation bytes follow: 0xE2 gives 2. A stray continuation
    // byte gives -1.
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the lead byte's payload bits, fewer as the sequence grows. For E2 82 AC: 0x2, then
    // 0x82, then 0x20AC.
    uint32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed, so it is decoded on its own next
        // time.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts a value with or without double quotes, as hex digits after # or as an exact lower-case
// name. On failure `out` keeps its value.
bool ParseColor(std::string_view v, Color& out) {
    if (!v.empty() && v.front() == '"' && v.size() >= 2 && v.back() == '"') {
        v = v.substr(1, v.size() - 2);
    }
    if (!v.empty() && v[0] == '#') {
        v.remove_prefix(1);
        if (v.size() != 6 && v.size() != 8 && v.size() != 3) return false;
        int digits[8] = {};
        for (size_t i = 0; i < v.size(); ++i) {
            digits[i] = HexDigit(v[i]);
            if (digits[i] < 0) return false;
        }
        // Joins two hex digits into a channel: 8 and 0 give 128 / 255, about 0.5.
        auto byte = [&](int k) { return (digits[k] * 16 + digits[k + 1]) / 255.0f; };
        if (v.size() == 3) {
            // Dividing one digit by 15 equals writing it twice: 8 gives 8 / 15, the same as 0x88 /
            // 255.
            out = {digits[0] / 15.0f, digits[1] / 15.0f, digits[2] / 15.0f, 1.0f};
        } else {
            out = {byte(0), byte(2), byte(4), v.size() == 8 ? byte(6) : 1.0f};
        }
        return true;
    }
    struct Named {
        std::string_view name;
        Color color;
    };
    static constexpr Named kNames[] = {
        {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},
        {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},
        {"lime", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.65f, 0, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}},
    };
    for (const auto& n : kNames) {
        if (v == n.name) {
            out = n.color;
            return true;
        }
    }
    return false;
}

bool ParseNumber(std::string_view v, float& out) {
    // strtof needs a terminated string and the view ends inside a longer one, so it is copied; 15
    // characters leave room for the terminator.
    if (v.empty() || v.size() > 15) return false;
    char buf[16];
    std::memcpy(buf, v.data(), v.size());
    buf[v.size()] = '\0';
    char* end = nullptr;
    float f = std::strtof(buf, &end);
    if (end == buf) return false;
    // "px" is a unit the authors write; other suffixes are not sizes.
    std::string_view rest(end);
    if (!rest.empty() && rest != "px") return false;
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(f > 0.0f) || f > 1000.0f) return false;
    out = f;
    return true;
}

// Folds one value into a running hash. Four-byte values go in by their bits, since a cast would
// turn both 1.2 and 1.7 into 1.
template <class T>
uint64_t Mix(uint64_t h, T v) {
    uint64_t x = 0;
    if constexpr (sizeof(T) == 4) {
        uint32_t bits = 0;  // memcpy, not std::bit_cast: the web build's library lacks it
        std::memcpy(&bits, &v, sizeof bits);
        x = bits;
    } else {
        x = static_cast<uint64_t>(v);
    }
    // The shifts of the running hash make the order count, so swapping width and height changes
    // the key.
    h ^= x + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

}  // namespace

// Equal text returns early and keeps the current layout, with any edits made to its characters.
// New text raises _revision, which changes the layout key.
void Text::SetText(std::string_view text) {
    if (text == _text) return;
    _text.assign(text.data(), text.size());
    _parsed = false;
    ++_revision;
}

// Open colour and size tags sit on two separate stacks, so they may overlap without nesting
// properly. Tags that are understood leave no character behind, except for the line break.
void Text::Parse() {
    _chars.clear();
    _parsed = true;
    constexpr int kDepth = 8;
    Color colors[kDepth];
    float sizes[kDepth];
    int colorDepth = 0, sizeDepth = 0;
    std::string_view s = _text;
    size_t i = 0;
    while (i < s.size()) {
        // When no > follows or the tag is unknown, only the < is taken as text and scanning goes
        // on right after it. In "<x<br>" the first < and the x are shown, and the <br> still
        // breaks the line.
        if (richText && s[i] == '<') {
            size_t close = s.find('>', i + 1);
            if (close != std::string_view::npos) {
                std::string_view tag = s.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag == "br" || tag == "br/" || tag == "br /") {
                    _chars.push_back({'\n', {}, false, 0.0f});
                } else if (tag.substr(0, 6) == "color=") {
                    Color c;
                    // With eight colours open, a further one counts as unknown and is shown as
                    // text; sizes work the same way.
                    if (ParseColor(tag.substr(6), c) && colorDepth < kDepth) {
                        colors[colorDepth++] = c;
                    } else {
                        known = false;
                    }
                } else if (tag == "/color") {
                    // A closing tag with nothing open is swallowed without effect.
                    if (colorDepth > 0) --colorDepth;
                } else if (tag.substr(0, 5) == "size=") {
                    float f = 0.0f;
                    if (ParseNumber(tag.substr(5), f) && sizeDepth < kDepth) {
                        sizes[sizeDepth++] = f;
                    } else {
                        known = false;
                    }
                } else if (tag == "/size") {
                    if (sizeDepth > 0) --sizeDepth;
                } else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") {
                } else {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        uint32_t cp = NextCodepoint(s, i);
        // Dropped so that a CR LF pair makes one line break.
        if (cp == '\r') continue;
        bool tagged = colorDepth > 0;
        _chars.push_back({cp, tagged ? colors[colorDepth - 1] : Color{}, tagged,
                          sizeDepth > 0 ? sizes[sizeDepth - 1] : 0.0f});
    }
}

Font* Text::FontAt(float size, float ratio) {
    float s = (size > 0.0f ? size : fontSize) * ratio * _layoutScale;
    int px = std::max(1, static_cast<int>(std::lround(s)));
    // Only the pixel size is compared, not the font's name, which is why _lastFont is cleared
    // before a new layout.
    if (px != _lastPixelSize || !_lastFont) {
        _lastFont = Font::Get(font, px);
        _lastPixelSize = px;
    }
    return _lastFont;
}

// The width a character adds to its line, in canvas units, with kerning against `previous`, which
// is 0 at the start of a line.
float Text::Advance(size_t i, float ratio, uint32_t previous) {
    Font* f = FontAt(_chars[i].size, ratio);
    if (!f) return 0.0f;
    const Glyph& g = f->GetGlyph(_chars[i].codepoint);
    return (g.advance + f->Kerning(previous, _chars[i].codepoint)) / _layoutScale;
}

// Breaks the characters into lines, then measures each line, and with `emit` set places the glyphs
// in `rect`. Without `emit` it leaves _glyphs alone, so it can be run repeatedly just to measure.
Vec2 Text::Layout(float ratio, float maxWidth, bool emit, const Rect& rect) {
    _lines.clear();
    const int n = static_cast<int>(_chars.size());
    int lineStart = 0;
    float x = 0.0f;
    int lastBreak = -1;
    // Closes the line at `end` and starts another at `next`. A newline or space between the two
    // belongs to neither line.
    auto endLine = [&](int end, int next) {
        Line line;
        line.first = lineStart;
        line.end = end;
        _lines.push_back(line);
        lineStart = next;
        x = 0.0f;
        lastBreak = -1;
    };
    for (int i = 0; i < n; ++i) {
        uint32_t cp = _chars[i].codepoint;
        if (cp == '\n') {
            endLine(i, i + 1);
            continue;
        }
        float adv =
            Advance(static_cast<size_t>(i), ratio, i > lineStart ? _chars[i - 1].codepoint : 0);
        // A space never forces a break and may hang past the edge. Requiring i > lineStart leaves
        // at least one character on each wrapped line, so a very narrow width cannot loop forever.
        // The 0.01 absorbs rounding.
        if (wrap && maxWidth > 0.0f && cp != ' ' && i > lineStart && x + adv > maxWidth + 0.01f) {
            // Breaks at the last space. With "aa bb", 10 units a character and a width of 35, the
            // second word's first b would reach 40, so the line becomes [0, 2) and measuring
            // restarts at index 3.
            if (lastBreak > lineStart) {
                endLine(lastBreak, lastBreak + 1);
                i = lineStart - 1;  // measure the word again on its new line
            } else {
                // One long word: break before this character and step back, so that the loop's
                // increment measures it again on the new line.
                endLine(i, i);
                --i;
            }
            continue;
        }
        if (cp == ' ') lastBreak = i;
        x += adv;
    }
    // Runs even when nothing is left, so empty text, or text ending in a newline, still gets a
    // last line with height.
    endLine(n, n);

    // Metrics of each line; trailing spaces take no width.
    Vec2 block{0.0f, 0.0f};
    for (size_t li = 0; li < _lines.size(); ++li) {
        Line& line = _lines[li];
        float w = 0.0f, inked = 0.0f;
        for (int i = line.first; i < line.end; ++i) {
            Font* f = FontAt(_chars[i].size, ratio);
            if (!f) continue;
            w += Advance(static_cast<size_t>(i), ratio,
                         i > line.first ? _chars[i - 1].codepoint : 0);
            if (_chars[i].codepoint != ' ') inked = w;
            line.ascent = std::max(line.ascent, f->ascent() / _layoutScale);
            line.descent = std::min(line.descent, f->descent() / _layoutScale);
            line.skip = std::max(line.skip, f->lineSkip() / _layoutScale * lineSpacing);
        }
        if (line.skip <= 0.0f) {  // an empty line keeps the label's line height
            if (Font* f = FontAt(0.0f, ratio)) {
                line.ascent = f->ascent() / _layoutScale;
                line.descent = f->descent() / _layoutScale;
                line.skip = f->lineSkip() / _layoutScale * lineSpacing;
            }
        }
        line.width = inked;
        block.x = std::max(block.x, inked);
        // The first line adds its ascent and later ones their skip; the last descent, zero or
        // negative, is subtracted below. Two lines with ascent 40, skip 60 and descent -10 make 40
        // + 60 + 10 = 110.
        block.y += li == 0 ? line.ascent : line.skip;
    }
    if (!_lines.empty()) block.y -= _lines.back().descent;
    if (!emit) return block;

    _glyphs.clear();
    // The anchors are listed row by row, three to a row: MiddleRight is 5, so h is 2 and v is 1.
    int h = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    int v = static_cast<int>(alignment) / 3;  // 0 upper, 1 middle, 2 lower
    // The block's upper edge, with y growing upwards. A block 40 high in the middle of a rectangle
    // 100 high starts at 50 + 20 = 70 above its bottom.
    float top = v == 0   ? rect.y + rect.height
                : v == 1 ? rect.y + rect.height * 0.5f + block.y * 0.5f
                         : rect.y + block.y;
    float baseline = top;
    for (size_t li = 0; li < _lines.size(); ++li) {
        const Line& line = _lines[li];
        baseline -= li == 0 ? line.ascent : line.skip;
        float pen = h == 0   ? rect.x
                    : h == 1 ? rect.x + (rect.width - line.width) * 0.5f
                             : rect.x + rect.width - line.width;
        for (int i = line.first; i < line.end; ++i) {
            Font* f = FontAt(_chars[i].size, ratio);
            if (!f) continue;
            uint32_t prev = i > line.first ? _chars[i - 1].codepoint : 0;
            // Kerning moves the pen before the glyph is placed, so pen steps add up to what
            // Advance measured and alignment holds.
            pen += f->Kerning(prev, _chars[i].codepoint) / _layoutScale;
            const Glyph& g = f->GetGlyph(_chars[i].codepoint);
            float adv = g.advance / _layoutScale;
            // A glyph without an atlas page makes no quad but still moves the pen.
            if (g.region.page) {
                float l = pen + g.left / _layoutScale;
                float r = l + g.width / _layoutScale;
                float t = baseline - g.top / _layoutScale;
                float b = t - g.height / _layoutScale;
                TextCharacter c;
                c.corners[0] = {l, b};
                c.corners[1] = {l, t};
                c.corners[2] = {r, t};
                c.corners[3] = {r, b};
                c.uv0 = g.region.uv0;
                c.uv1 = g.region.uv1;
                c.page = g.region.page;
                c.color = _chars[i].color;
                c.tagged = _chars[i].tagged;
                c.left = pen;
                c.right = pen + adv;
                c.baseline = baseline;
                _glyphs.push_back(c);
            }
            pen += adv;
        }
    }
    return block;
}

// Hashes the inputs that shape the layout. Colour is left out because Populate applies it at draw
// time, so a fade does not lay the text out again.
uint64_t Text::LayoutKey(const Rect& rect) const {
    uint64_t k = _revision;
    k = Mix(k, fontSize);
    k = Mix(k, rect.width);
    k = Mix(k, rect.height);
    k = Mix(k, rect.x);
    k = Mix(k, rect.y);
    k = Mix(k, Canvas::scaleFactor());
    k = Mix(k, static_cast<uint64_t>(alignment));
    k = Mix(k, static_cast<uint64_t>(wrap) | (static_cast<uint64_t>(autoSize) << 1) |
                   (static_cast<uint64_t>(richText) << 2));
    k = Mix(k, lineSpacing);
    k = Mix(k, fontSizeMin);
    k = Mix(k, fontSizeMax);
    k = Mix(k, static_cast<uint64_t>(std::hash<std::string>{}(font)));
    // 0 is kept to mean that no layout is valid, as preferredSize sets it.
    return k == 0 ? 1 : k;
}

void Text::EnsureLayout(const Rect& rect) {
    uint64_t key = LayoutKey(rect);
    if (key == _layoutKey) return;
    _layoutKey = key;
    Parse();
    _layoutScale = Canvas::scaleFactor();
    if (_layoutScale <= 0.0f) _layoutScale = 1.0f;
    _lastFont = nullptr;
    _lastPixelSize = -1;
    float ratio = 1.0f;
    if (autoSize && fontSize > 0.0f) {
        // The largest whole size that fits, searched between the limits.
        int lo = static_cast<int>(std::ceil(fontSizeMin));
        int hi = static_cast<int>(std::floor(fontSizeMax));
        int best = lo;
        // Binary search, which counts on larger sizes not fitting once a smaller one fails. From
        // 18 to 72 it tries 45 first, then searches 46 to 72 if that fits, or 18 to 44 if not.
        // When nothing fits, `best` stays at the lower limit.
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            // The ratio scales tagged sizes too: trying 24 for a label of 48 halves a tagged 60 to
            // 30.
            Vec2 s = Layout(mid / fontSize, rect.width, false, rect);
            if (s.x <= rect.width + 0.01f && s.y <= rect.height + 0.01f) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        ratio = best / fontSize;
    }
    _shownSize = fontSize * ratio;
    Layout(ratio, rect.width, true, rect);
}

std::vector<TextCharacter>& Text::ForceMeshUpdate() {
    EnsureLayout(rectTransform().rect());
    return _glyphs;
}

// Measures with a width of 0, which turns wrapping off. This overwrites _lines and the scale, so
// the key is cleared; the next layout then rebuilds the glyphs and replaces any edits to them.
Vec2 Text::preferredSize() {
    if (!_parsed) Parse();
    _layoutScale = Canvas::scaleFactor();
    if (_layoutScale <= 0.0f) _layoutScale = 1.0f;
    _lastFont = nullptr;
    _lastPixelSize = -1;
    Vec2 s = Layout(1.0f, 0.0f, false, {});
    _layoutKey = 0;  // the next draw lays out again
    return s;
}

void Text::Populate(MeshBuilder& mesh, const Rect& rect) {
    EnsureLayout(rect);
    Color base = drawColor();
    for (const TextCharacter& c : _glyphs) {
        Color col = base;
        if (c.tagged) {
            // A tagged character keeps its own colour under the tint, but its alpha is multiplied
            // by the label's so that it fades along: 0.5 in a label at 0.5 draws at 0.25.
            col = {c.color.r * tint.r, c.color.g * tint.g, c.color.b * tint.b, c.color.a * base.a};
        }
        // uv0 is the atlas top-left, so the bottom corners take uv1.y.
        const Vec2 uvs[4] = {
            {c.uv0.x, c.uv1.y}, {c.uv0.x, c.uv0.y}, {c.uv1.x, c.uv0.y}, {c.uv1.x, c.uv1.y}};
        mesh.Quad(c.page, c.corners, uvs, col);
    }
}

}  // namespace engine
