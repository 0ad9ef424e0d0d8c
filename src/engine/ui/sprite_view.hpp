#pragma once

#include <vector>

#include "engine/ui/graphic.hpp"

namespace engine {

class SpriteRenderer;

// World sprites shown inside the UI: every enabled sprite renderer on an active object under
// this element (its children and theirs) is drawn in the element's rectangle, in the order of
// their sorting layers and orders, as the world pass would. The children are placed in world
// units in the element's own frame, whose origin is the rectangle's centre;
// `canvasUnitsPerUnit` canvas units make one unit. Those renderers are left out of the world
// pass (SpriteRenderer::drawnInUi, set here for any that arrive unmarked), so a still of the
// level can sit in a popup, over every canvas below it, fading with it.
class SpriteView : public Graphic {
public:
    float canvasUnitsPerUnit = 100.0f;

    void Populate(MeshBuilder& mesh, const Rect& rect) override;

private:
    struct Entry {
        SpriteRenderer* renderer;
        int layer;
        int order;
        size_t serial;
    };
    // Kept between frames so that a steady view allocates nothing.
    std::vector<SpriteRenderer*> _found;
    std::vector<Entry> _sorted;
};

}  // namespace engine
