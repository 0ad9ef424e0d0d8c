#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/graphic.hpp"

namespace engine {

class Font;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// One drawn character of a label, in the label's own space (canvas units about its pivot).
struct TextCharacter {
    Vec2 corners[4];  // bottom-left, top-left, top-right, bottom-right
    Vec2 uv0, uv1;    // atlas top-left and bottom-right
    const Picture* page = nullptr;
    Color color{};  // a colour tag's colour, when `tagged`; else the label's colour
    bool tagged = false;
    float left = 0.0f, right = 0.0f;  // the character's pen span
    float baseline = 0.0f;
};

// A rich-text label. Tags: <color=#RRGGBB>, <color=#RRGGBBAA> or <color=red> ... </color>,
// <size=N> ... </size> (canvas units), <br> (a line break), and <b>, <i> (accepted, drawn in
// the label's face). A tag it does not know is shown as text. Text wraps at word breaks to
// the rectangle's width when `wrap` is set; `autoSize` picks the largest size from
// `fontSizeMax` down to `fontSizeMin` at which it fits the rectangle. Glyphs are drawn at the
// window's pixel size, from the UI atlas.
class Text : public Graphic {
public:
    std::string font = "Fonts/Lato-Regular";
    float fontSize = 48.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    bool wrap = true;
    float lineSpacing = 1.0f;
    bool autoSize = false;
    float fontSizeMin = 18.0f;
    float fontSizeMax = 72.0f;

    Text() { raycastTarget = false; }

    const std::string& text() const { return _text; }
    void SetText(std::string_view text);

    // Lays the text out now (as drawing would) and gives its characters; CurvedText bends
    // them. Changes to the characters stay until the text or its layout changes.
    std::vector<TextCharacter>& ForceMeshUpdate();
    const std::vector<TextCharacter>& characters() { return ForceMeshUpdate(); }
    // The size the text takes unwrapped (canvas units), at `fontSize`.
    Vec2 preferredSize();
    // The font size the last layout used (after auto-size).
    float shownFontSize() const { return _shownSize; }

    void Populate(MeshBuilder& mesh, const Rect& rect) override;

private:
    struct Char {
        uint32_t codepoint;
        Color color;
        bool tagged;
        float size;  // 0: the label's size
    };
    struct Line {
        int first = 0, end = 0;  // chars [first, end)
        float width = 0.0f, ascent = 0.0f, descent = 0.0f, skip = 0.0f;
    };
    void Parse();
    // Lays out at `scaleRatio` times every size; returns the block's size.
    Vec2 Layout(float scaleRatio, float maxWidth, bool emit, const Rect& rect);
    float Advance(size_t i, float ratio, uint32_t previous);
    Font* FontAt(float size, float ratio);
    uint64_t LayoutKey(const Rect& rect) const;
    void EnsureLayout(const Rect& rect);

    std::string _text;
    bool _parsed = false;
    std::vector<Char> _chars;
    std::vector<Line> _lines;
    std::vector<TextCharacter> _glyphs;
    uint64_t _layoutKey = 0;
    uint64_t _revision = 1;
    float _shownSize = 0.0f;
    float _layoutScale = 0.0f;
    // The last font asked for, so a run of one size looks it up once.
    Font* _lastFont = nullptr;
    int _lastPixelSize = -1;
};

}  // namespace engine
