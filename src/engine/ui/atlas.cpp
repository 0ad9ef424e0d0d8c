/*
 * Packs small RGBA pictures into shared page textures, in shelves filled left to right and stacked
 * along the page. Add tries the newest page only; when a picture doesn't fit there it opens
 * another, and gaps on earlier pages are never revisited. Regions hold a plain pointer to their
 * page, which the lists in the shared State keep alive, so a region must not be used after Clear.
 */
#include "engine/ui/atlas.hpp"

#include <cstring>

namespace engine {
namespace {

struct Page {
    std::shared_ptr<Picture> picture;
    int shelfY = 0;
    int shelfH = 0;
    int x = 0;
};

struct State {
    std::vector<Page> pages;
    std::vector<std::shared_ptr<Picture>> pictures;
    AtlasRegion white;
};

State& S() {
    static auto* s = new State();
    return *s;
}

constexpr int kPad = 1;

Page& NewPage() {
    State& s = S();
    const size_t bytes = static_cast<size_t>(UiAtlas::kPageWidth) * UiAtlas::kPageHeight * 4;
    auto pic = std::make_shared<Picture>(UiAtlas::kPageWidth, UiAtlas::kPageHeight,
                                         ZeroBytes(bytes), "ui-atlas");
    pic->MarkRowsChanged(0, UiAtlas::kPageHeight);
    s.pages.push_back({pic, 0, 0, 0});
    s.pictures.push_back(pic);
    return s.pages.back();
}

// A picture too wide for the rest of the shelf closes it for good, and the next shelf begins past
// the tallest picture on it. The pad goes before each picture and must also fit after it: on an
// empty page a 4 x 4 picture lands at (1, 1) and moves x to 5, so the next one starts at 6.
bool Fits(Page& p, int w, int h, int& outX, int& outY) {
    if (p.x + w + kPad > UiAtlas::kPageWidth) {  // next shelf
        p.shelfY += p.shelfH;
        p.shelfH = 0;
        p.x = 0;
    }
    if (p.shelfY + h + kPad > UiAtlas::kPageHeight || w + kPad > UiAtlas::kPageWidth) return false;
    outX = p.x + kPad;
    outY = p.shelfY + kPad;
    p.x += w + kPad;
    if (h + kPad > p.shelfH) p.shelfH = h + kPad;
    return true;
}

}  // namespace

AtlasRegion UiAtlas::Add(int w, int h, const uint8_t* rgba, int pitch) {
    AtlasRegion r;
    // Refusing here, before a page is made, keeps an oversized picture from leaving an empty page
    // behind.
    if (w <= 0 || h <= 0 || w + 2 * kPad > kPageWidth || h + 2 * kPad > kPageHeight) return r;
    State& s = S();
    int x = 0, y = 0;
    Page* page = s.pages.empty() ? nullptr : &s.pages.back();
    if (!page || !Fits(*page, w, h, x, y)) {
        page = &NewPage();
        if (!Fits(*page, w, h, x, y)) return r;
    }
    std::vector<uint8_t>& px = page->picture->mutablePixels();
    for (int row = 0; row < h; ++row) {
        std::memcpy(&px[(static_cast<size_t>(y + row) * kPageWidth + x) * 4],
                    rgba + static_cast<size_t>(row) * pitch, static_cast<size_t>(w) * 4);
    }
    page->picture->MarkRowsChanged(y, h);
    r.page = page->picture.get();
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    constexpr float invW = 1.0f / kPageWidth, invH = 1.0f / kPageHeight;
    r.uv0 = {x * invW, y * invH};
    r.uv1 = {(x + w) * invW, (y + h) * invH};
    return r;
}

AtlasRegion UiAtlas::White() {
    State& s = S();
    if (!s.white.page || s.pages.empty()) {
        uint8_t block[4 * 4 * 4];
        std::memset(block, 255, sizeof block);
        AtlasRegion r = Add(4, 4, block, 16);
        // Sample the middle, so filtering never reaches a neighbour.
        constexpr float invW = 1.0f / kPageWidth, invH = 1.0f / kPageHeight;
        // The block is four texels wide; 1.5 and 2.5 are the centres of its second and third.
        r.uv0 = {(r.x + 1.5f) * invW, (r.y + 1.5f) * invH};
        r.uv1 = {(r.x + 2.5f) * invW, (r.y + 2.5f) * invH};
        s.white = r;
    }
    return s.white;
}

const std::vector<std::shared_ptr<Picture>>& UiAtlas::pages() {
    return S().pictures;
}

void UiAtlas::Clear() {
    State& s = S();
    s.pages.clear();
    s.pictures.clear();
    s.white = {};
}

}  // namespace engine
