#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/picture.hpp"
#include "engine/core/math.hpp"

namespace engine {

// A place in the UI atlas: a page (one texture) and the area on it.
struct AtlasRegion {
    const Picture* page = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    Vec2 uv0{}, uv1{};  // top-left and bottom-right, 0..1 of the page
};

// The UI's one texture: glyphs and UI pictures are copied into wide pages as they are first
// needed, so a whole screen of labels and panels draws with one texture and few draw calls.
// A page is a quarter as tall as it is wide: the home screen and a level with its popups fill
// about one, and each page is held twice (its pixels here and its texture), so a taller page
// would mostly hold empty rows.
class UiAtlas {
public:
    static constexpr int kPageWidth = 1024;
    static constexpr int kPageHeight = 256;

    // Room for a w x h RGBA picture (rows top-down, `pitch` bytes apart), copied in. A picture
    // larger than a page gets no region (page null).
    static AtlasRegion Add(int w, int h, const uint8_t* rgba, int pitch);
    // A white area, for flat colour drawn in the same batch as the rest.
    static AtlasRegion White();
    static const std::vector<std::shared_ptr<Picture>>& pages();
    // Drops every page (and so every glyph and UI picture made from them).
    static void Clear();
};

}  // namespace engine
