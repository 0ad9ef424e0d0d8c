#pragma once

#include <memory>
#include <string_view>

#include "engine/assets/picture.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/atlas.hpp"

namespace engine {

// A UI picture drawn at the size it is shown: an SVG is rendered at exactly that many pixels
// (a PNG is taken as it is), then copied into the UI atlas.
struct UiSprite {
    AtlasRegion region;                      // page null when it did not fit a page
    std::shared_ptr<const Picture> picture;  // the pixels (touch tests; drawn alone if too big)
};

class UiSprites {
public:
    // `path` ("Sprites/UI/panel") drawn at pixelWidth x pixelHeight; null if it cannot be read.
    static const UiSprite* Get(std::string_view path, int pixelWidth, int pixelHeight);
    // The picture's own size (an SVG's width and height), in canvas units; zero if unreadable.
    static Vec2 NominalSize(std::string_view path);
    static void Clear();
};

}  // namespace engine
