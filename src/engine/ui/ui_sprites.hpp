#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/assets/picture.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/atlas.hpp"

namespace engine {

// A UI picture drawn at the size it is shown: an SVG is rendered at exactly that many pixels
// (a PNG is taken as it is), then copied into the UI atlas.
struct UiSprite {
    AtlasRegion region;  // page null when it did not fit a page
    // Drawn from a texture of its own when it is not in the atlas (null when it is); it gives
    // up its pixels once that texture is made.
    std::shared_ptr<const Picture> picture;
    // Its alpha, a byte a pixel, rows top-down, for touch tests (see Image).
    std::vector<uint8_t> alpha;
    int width = 0, height = 0;
};

class UiSprites {
public:
    // `path` ("Sprites/UI/panel") drawn at pixelWidth x pixelHeight; null if it cannot be read.
    // Kept while anything holds it; one drawn from a texture of its own (too big for the atlas)
    // and held by nothing else is let go at the next scene change (ReleaseUnused).
    static std::shared_ptr<const UiSprite> Get(std::string_view path, int pixelWidth,
                                               int pixelHeight);
    // As Get, but where work is spread over frames (SpreadWork: the browser, on its one
    // thread) a new UI picture is drawn only while the frame has time for it (every one in the
    // page's first frame): one left for a later frame gives null with `later` set. A scene's
    // screen then shows its pictures over its first frames instead of holding one frame up for
    // all of them.
    static std::shared_ptr<const UiSprite> GetInTime(std::string_view path, int pixelWidth,
                                                     int pixelHeight, bool& later);
    // The picture's own size (an SVG's width and height), in canvas units; zero if unreadable.
    static Vec2 NominalSize(std::string_view path);
    // Lets go of the pictures drawn alone that nothing holds (the home screen's globe while a
    // level plays); those in the atlas stay, as their place in it does. Runs at every scene
    // change once the new scene is built.
    static void ReleaseUnused();
    // The pictures drawn alone that a scene change let go from `scene` (a name SceneManager
    // knows) are drawn again on the load threads, for when that scene comes again: when a way
    // to it opens (a level's popups lead home), its first frame then finds them drawn instead
    // of drawing them itself. Those drawn for a scene that does not come next go at the scene
    // change. Nothing is drawn ahead without background loading (Resources) or threads.
    static void DrawAhead(std::string_view scene);
    // Lets go of what was drawn ahead (the way there closed again: play goes on).
    static void DropDrawnAhead();
    // Pictures drawn ahead or being drawn (tests, measurements).
    static size_t drawnAheadCount();
    // Forgets the pictures drawn alone that gave up their pixels for a texture, so that they
    // are drawn again for the next window (for a window that closes: its textures go with it;
    // an image still holding one draws nothing from it).
    static void ForgetPicturesWithoutPixels();
    static void Clear();
};

}  // namespace engine
