#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/text.hpp"

namespace engine {

class RectTransform;

struct Padding {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
};

// Places the active children of its object, in sibling order, once a frame before input and
// drawing. Children are pinned to the top-left corner; their own pivots stay, so a child that
// scales (a pressed button) scales about its own centre. With `fitContent` the object's own
// height (vertical and grid lists) or width (horizontal) grows to hold them: a scroll list's
// content.
class LayoutGroup : public Component {
public:
    Padding padding;
    bool fitContent = false;

    void OnEnable() override;
    void OnDisable() override;

    virtual void Arrange() = 0;
    // Lays out every list, outer lists first.
    static void ArrangeAll();
};

// Children one under another, `spacing` apart. With `controlChildWidth` each child is made
// as wide as the list (less the padding); otherwise they line up by `childAlignment`.
class VerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.0f;
    bool controlChildWidth = true;
    TextAnchor childAlignment = TextAnchor::UpperCenter;
    void Arrange() override;
};

// Children side by side, left to right.
class HorizontalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.0f;
    bool controlChildHeight = true;
    TextAnchor childAlignment = TextAnchor::MiddleLeft;
    void Arrange() override;
};

// Children in rows of `columns` cells (0: as many as fit the width), each `cellSize`, left to
// right and top to bottom; the block of cells is centred across.
class GridLayoutGroup : public LayoutGroup {
public:
    Vec2 cellSize{200.0f, 200.0f};
    Vec2 spacing{0.0f, 0.0f};
    int columns = 0;
    void Arrange() override;
};

}  // namespace engine
