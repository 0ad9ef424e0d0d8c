/*
 * Lays out the children of lists and grids. Groups sit in a shared registry while enabled;
 * ArrangeAll sorts it by depth and calls each Arrange, which walks the active children, pins them
 * with PlaceTopLeft and may then resize its own object. An inner list that resizes itself this way
 * is seen by the outer one only on the next pass.
 */
#include "engine/ui/layout.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {
namespace {

std::vector<LayoutGroup*>& Registry() {
    // Never deleted, so a group disabled during static destruction still finds it.
    static auto* all = new std::vector<LayoutGroup*>();
    return *all;
}

int Depth(const Component& c) {
    int d = 0;
    for (const Transform* t = c.transform().parent(); t; t = t->parent()) ++d;
    return d;
}

// Places a child's top-left corner at (x, -y) from its parent's top-left, keeping its pivot.
void PlaceTopLeft(RectTransform& child, float x, float y, Vec2 size) {
    child.anchorMin = child.anchorMax = {0.0f, 1.0f};
    child.sizeDelta = size;
    // With pivot 0.5, 0.5 and size 100 x 40, a corner at x 10, y 20 gives the anchored position
    // (60, -40).
    child.SetAnchoredPosition({x + child.pivot.x * size.x, -y - (1.0f - child.pivot.y) * size.y});
}

template <class F>
void ForEachChild(const GameObject& o, F&& f) {
    for (Transform* t : o.transform().children()) {
        GameObject& c = t->gameObject();
        if (!c.activeSelf()) continue;
        if (auto* rt = c.GetComponent<RectTransform>()) f(*rt);
    }
}

void FitHeight(RectTransform& self, float height) {
    Rect pr = self.parentRect();
    // Stretched anchors already supply part of the height, so only the rest goes into sizeDelta:
    // 800 wanted in a parent of 500 with anchors 0 to 1 leaves 300.
    self.sizeDelta.y = height - pr.height * (self.anchorMax.y - self.anchorMin.y);
}

void FitWidth(RectTransform& self, float width) {
    Rect pr = self.parentRect();
    self.sizeDelta.x = width - pr.width * (self.anchorMax.x - self.anchorMin.x);
}

}  // namespace

void LayoutGroup::OnEnable() {
    UiSystem::Install();
    Registry().push_back(this);
}

void LayoutGroup::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void LayoutGroup::ArrangeAll() {
    auto& r = Registry();
    // Outer lists first, so inner ones see their final size. Insertion sort: the order rarely
    // changes, and it needs no memory.
    for (size_t i = 1; i < r.size(); ++i) {
        LayoutGroup* g = r[i];
        int d = Depth(*g);
        size_t j = i;
        // Strictly deeper, so groups at equal depth keep their order.
        while (j > 0 && Depth(*r[j - 1]) > d) {
            r[j] = r[j - 1];
            --j;
        }
        r[j] = g;
    }
    for (size_t i = 0; i < r.size(); ++i) r[i]->Arrange();
}

void VerticalLayoutGroup::Arrange() {
    auto* self = GetComponent<RectTransform>();
    if (!self) return;
    Rect r = self->rect();
    float inner = r.width - padding.left - padding.right;
    float y = padding.top;
    bool first = true;
    ForEachChild(gameObject(), [&](RectTransform& c) {
        if (!first) y += spacing;
        first = false;
        Vec2 size = c.sizeDelta;
        // A stretched child's sizeDelta.x is not its width, so the real width is read before
        // PlaceTopLeft joins the anchors.
        if (c.anchorMin.x != c.anchorMax.x) size.x = c.rect().width;
        if (controlChildWidth) size.x = inner;
        // Relies on TextAnchor running in rows of three, left to right; the horizontal list
        // divides by 3 to get the row instead.
        int h = static_cast<int>(childAlignment) % 3;
        float x = padding.left + (h == 0   ? 0.0f
                                  : h == 1 ? (inner - size.x) * 0.5f
                                           : inner - size.x);
        PlaceTopLeft(c, x, y, size);
        y += size.y;
    });
    // Spacing goes only between children: two of height 50 with spacing 10 and padding 5 make 120.
    if (fitContent) FitHeight(*self, y + padding.bottom);
}

void HorizontalLayoutGroup::Arrange() {
    auto* self = GetComponent<RectTransform>();
    if (!self) return;
    Rect r = self->rect();
    float inner = r.height - padding.top - padding.bottom;
    float x = padding.left;
    bool first = true;
    ForEachChild(gameObject(), [&](RectTransform& c) {
        if (!first) x += spacing;
        first = false;
        Vec2 size = c.sizeDelta;
        if (controlChildHeight) size.y = inner;
        int v = static_cast<int>(childAlignment) / 3;
        float y = padding.top + (v == 0 ? 0.0f : v == 1 ? (inner - size.y) * 0.5f : inner - size.y);
        PlaceTopLeft(c, x, y, size);
        x += size.x;
    });
    if (fitContent) FitWidth(*self, x + padding.right);
}

void GridLayoutGroup::Arrange() {
    auto* self = GetComponent<RectTransform>();
    if (!self) return;
    Rect r = self->rect();
    float inner = r.width - padding.left - padding.right;
    int cols = columns;
    if (cols <= 0) {
        // The last cell needs no spacing after it, so one is added to the width: (650 + 10) / (200
        // + 10) gives 3 columns. At least one keeps the divisions below valid.
        cols = std::max(
            1, static_cast<int>(std::floor((inner + spacing.x) / (cellSize.x + spacing.x))));
    }
    float blockWidth = cols * cellSize.x + (cols - 1) * spacing.x;
    float x0 = padding.left + (inner - blockWidth) * 0.5f;
    int i = 0;
    ForEachChild(gameObject(), [&](RectTransform& c) {
        int col = i % cols, row = i / cols;
        PlaceTopLeft(c, x0 + col * (cellSize.x + spacing.x),
                     padding.top + row * (cellSize.y + spacing.y), cellSize);
        ++i;
    });
    // Rounds up: 7 children in 3 columns take 3 rows, and no children take 0.
    int rows = (i + cols - 1) / cols;
    if (fitContent) {
        float h = rows > 0 ? rows * cellSize.y + (rows - 1) * spacing.y : 0.0f;
        FitHeight(*self, padding.top + h + padding.bottom);
    }
}

}  // namespace engine
