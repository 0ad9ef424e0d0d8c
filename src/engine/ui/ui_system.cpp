/*
 * Flattens the object trees under the canvases into one list of graphics, used both for drawing
 * and for finding what a pointer hits. Collect sorts the canvases that draw on their own and walks
 * them with Visit, which carries matrix, rect, opacity, touch flags and clip down to the children.
 * BuildDrawList reads the list forwards; Raycast reads it backwards, so what is drawn last is hit
 * first. Raycast does not refresh the list, so ProcessPointerEvents runs layout and Collect before
 * handing an event on. Presses in progress live between frames in a shared State, one slot per
 * pointer.
 */
#include "engine/ui/ui_system.hpp"

#include <algorithm>
#include <array>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/tween/opacity_group.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {
namespace {

// Size of the stack arrays that hold an ancestor chain; the loops filling them stop here, so a
// chain covers the nearest 48 objects.
constexpr int kMaxDepth = 48;

struct PointerState {
    bool down = false;
    PointerEventData data;
    Handle<GameObject> hovered;
    Handle<GameObject> press;
    Handle<GameObject> click;
    Handle<GameObject> drag;
    bool overUi = false;
};

struct State {
    bool installed = false;
    // Holds raw Graphic pointers, so it is good only until the tree changes; Collect refills it.
    std::vector<UiSystem::Item> items;
    std::vector<Canvas*> groups;
    std::array<PointerState, UiSystem::kMaxPointers> pointers;
    std::vector<LayoutGroup*> layouts;
};

State& S() {
    static auto* s = new State();
    return *s;
}

template <class I>
I* As(Component* c) {
    // A disabled or inactive component counts as absent, so it neither receives events nor, for a
    // RectMask, clips.
    return c && c->isActiveAndEnabled() ? dynamic_cast<I*>(c) : nullptr;
}

template <class I>
bool Has(const GameObject& o) {
    for (const auto& c : o.components()) {
        if (As<I>(c.get())) return true;
    }
    return false;
}

// The nearest object at or above `from` with a handler of kind I.
template <class I>
GameObject* FindHandler(GameObject* from) {
    for (GameObject* o = from; o;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
        if (o->activeInHierarchy() && Has<I>(*o)) return o;
    }
    return nullptr;
}

// Every handler of kind I on `object`, in component order.
template <class I, class F>
void Execute(GameObject* object, F&& call) {
    if (!object || !object->activeInHierarchy()) return;
    const auto& comps = object->components();
    // Goes by index and asks for the size each round, because a handler may add components while
    // the loop runs.
    for (size_t i = 0; i < comps.size(); ++i) {
        if (I* h = As<I>(comps[i].get())) call(*h);
    }
}

// Axis-aligned box around the four transformed corners. A 10 by 10 rect turned 45 degrees gives a
// box about 14.1 wide and high.
PixelRect Bounds(const Affine& m, const Rect& r) {
    Vec2 p[4] = {m.Apply(r.min()), m.Apply({r.x, r.y + r.height}), m.Apply(r.max()),
                 m.Apply({r.x + r.width, r.y})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Boxes that do not meet give size 0, not a negative one: {0,0,100,50} with {60,20,100,100}
    // gives {60,20,40,30}, while a gap between them gives w or h 0, which BuildDrawList skips.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

struct Inherited {
    float alpha = 1.0f;
    bool blocks = true;
    bool interactable = true;
    bool clipped = false;
    PixelRect clip{};
};

void ApplyGroups(const GameObject& o, Inherited& in) {
    for (const auto& c : o.components()) {
        if (!c->HasTrait(Component::kOpacityGroupTrait)) continue;
        // The static_cast relies on the trait being set on OpacityGroup components and no others.
        const auto* g = static_cast<const OpacityGroup*>(c.get());
        if (!g->enabled()) continue;
        if (g->ignoreParentGroups) {
            in.alpha = 1.0f;
            in.blocks = true;
            in.interactable = true;
        }
        in.alpha *= g->alpha;
        in.blocks = in.blocks && g->blocksRaycasts;
        in.interactable = in.interactable && g->interactable;
    }
}

// Adds the object's graphics and then its children's, so a parent lies beneath its children. `in`
// is passed by value: what one branch changes does not leak into its siblings.
void Visit(GameObject& o, const Affine& parentToScreen, const Rect& parentRect, Inherited in,
           bool groupRoot) {
    if (!o.activeSelf()) return;
    if (!groupRoot) {
        // A nested canvas with its own sorting is left out with its whole subtree, or its graphics
        // would be listed here as well as in the walk Collect starts from it.
        if (auto* c = o.GetComponent<Canvas>(); c && c->enabled() && c->overrideSorting) return;
    }
    auto* rt = o.GetComponent<RectTransform>();
    Rect rect = parentRect;
    Affine toScreen = parentToScreen;
    // The root takes its rect and matrix from its own transform, since Collect passes empty ones.
    // Below it both are derived from the parent's values already at hand. An object without a
    // RectTransform passes its parent's on unchanged.
    if (groupRoot && rt) {
        rect = rt->rect();
        toScreen = rt->LocalToScreen();
    } else if (rt) {
        rect = rt->RectIn(parentRect);
        toScreen = parentToScreen * rt->LocalToParentIn(parentRect);
    }
    ApplyGroups(o, in);
    // Done before the object's own graphics are listed, so a mask clips those too. Nested masks
    // narrow the clip to their overlap, and a rotated mask clips to its bounding box.
    if (Has<RectMask>(o)) {
        PixelRect b = Bounds(toScreen, rect);
        in.clip = in.clipped ? Intersect(in.clip, b) : b;
        in.clipped = true;
    }
    for (const auto& c : o.components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (!g || !g->enabled()) continue;
        S().items.push_back(
            {g, toScreen, rect, in.alpha, in.blocks, in.interactable, in.clipped, in.clip});
    }
    for (Transform* child : o.transform().children()) {
        Visit(child->gameObject(), toScreen, rect, in, false);
    }
}

// Groups, alpha and masks from above a canvas that draws on its own.
Inherited Above(const GameObject& canvasObject) {
    const GameObject* chain[kMaxDepth];
    int n = 0;
    for (Transform* t = canvasObject.transform().parent(); t && n < kMaxDepth; t = t->parent()) {
        chain[n++] = &t->gameObject();
    }
    Inherited in;
    // Applied from the outermost ancestor inwards, so that ignoreParentGroups drops just what lies
    // above it. The object itself is not in the chain; callers apply its own groups afterwards.
    for (int i = n - 1; i >= 0; --i) ApplyGroups(*chain[i], in);
    return in;
}

// Moves the hover from one object to another, telling just the objects whose state changes. Going
// from button A to button B in one panel, A exits and B enters while the panel hears nothing.
// Exits run from the inside out, enters from the outside in; a null target makes the whole old
// chain exit.
void UpdateHover(PointerState& st, GameObject* target) {
    GameObject* old = st.hovered.Get();
    if (old == target) return;
    GameObject* oldChain[kMaxDepth];
    GameObject* newChain[kMaxDepth];
    int no = 0, nn = 0;
    for (GameObject* o = old; o && no < kMaxDepth;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
        oldChain[no++] = o;
    }
    for (GameObject* o = target; o && nn < kMaxDepth;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
        newChain[nn++] = o;
    }
    st.hovered = target;
    st.data.pointerEnter = target;
    for (int i = 0; i < no; ++i) {
        if (std::find(newChain, newChain + nn, oldChain[i]) != newChain + nn) continue;
        Execute<IPointerExitHandler>(oldChain[i],
                                     [&](IPointerExitHandler& h) { h.OnPointerExit(st.data); });
    }
    for (int i = nn - 1; i >= 0; --i) {
        if (std::find(oldChain, oldChain + no, newChain[i]) != oldChain + no) continue;
        Execute<IPointerEnterHandler>(newChain[i],
                                      [&](IPointerEnterHandler& h) { h.OnPointerEnter(st.data); });
    }
}

GameObject* HitObject(Vec2 pos) {
    Graphic* g = UiSystem::Raycast(pos);
    return g ? &g->gameObject() : nullptr;
}

// Ends a press in a fixed order: up, click, end of drag, hover exit, then a blank slot. The
// handlers read st.data, so the reset has to come last.
void Release(PointerState& st, Vec2 pos) {
    st.data.delta = pos - st.data.position;
    st.data.position = pos;
    // Looked up before OnPointerUp runs, so the click is judged by what was under the pointer at
    // release and not by what that handler changes.
    GameObject* hit = HitObject(pos);
    Execute<IPointerUpHandler>(st.press.Get(),
                               [&](IPointerUpHandler& h) { h.OnPointerUp(st.data); });
    GameObject* click = st.click.Get();
    // The release must lead up to the same click handler as the press. Pressing a button's label
    // and releasing on its icon still clicks; releasing on another button does not.
    if (click && FindHandler<IPointerClickHandler>(hit) == click) {
        Execute<IPointerClickHandler>(click,
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(st.data); });
    }
    if (st.data.dragging) {
        Execute<IEndDragHandler>(st.drag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(st.data); });
    }
    UpdateHover(st, nullptr);
    st = PointerState{};
}

void HandlePointer(const InputEvent& e) {
    State& s = S();
    // Keeps the index inside the array: -1 uses slot 0, and 20 uses slot 16, the last.
    int id = std::clamp(e.pointer, 0, UiSystem::kMaxPointers - 1);
    PointerState& st = s.pointers[static_cast<size_t>(id)];
    switch (e.type) {
        case InputEvent::Type::PointerDown: {
            if (st.down) Release(st, st.data.position);  // a lost release
            st.down = true;
            st.data = PointerEventData{};
            st.data.pointerId = id;
            st.data.position = st.data.pressPosition = e.position;
            GameObject* hit = HitObject(e.position);
            st.overUi = hit != nullptr;
            UpdateHover(st, hit);
            GameObject* press = FindHandler<IPointerDownHandler>(hit);
            st.click = FindHandler<IPointerClickHandler>(hit);
            // Without a down handler the click object stands in as the pressed one, so it can
            // still get OnPointerUp and be compared with the drag target.
            st.press = press ? press : st.click.Get();
            st.data.pointerPress = st.press;
            // Chosen once at the press and kept, so a drag stays with its object after the pointer
            // has left it.
            GameObject* drag = FindHandler<IDragHandler>(hit);
            if (!drag) drag = FindHandler<IBeginDragHandler>(hit);
            st.drag = drag;
            Execute<IPointerDownHandler>(press,
                                         [&](IPointerDownHandler& h) { h.OnPointerDown(st.data); });
            break;
        }
        case InputEvent::Type::PointerMove: {
            // Moves without a press are dropped, so hover enter and exit events come only while a
            // pointer is down.
            if (!st.down) break;
            st.data.delta = e.position - st.data.position;
            st.data.position = e.position;
            UpdateHover(st, HitObject(e.position));
            GameObject* drag = st.drag.Get();
            if (drag && !st.data.dragging) {
                // The threshold is in canvas units and positions are in pixels: at a scale factor
                // of 2 the pointer must be 20 pixels from where it was pressed. Distance is taken
                // from the press point, so slow movement adds up.
                float threshold = UiSystem::kDragThreshold * Canvas::scaleFactor();
                if ((e.position - st.data.pressPosition).Length() >= threshold) {
                    st.data.dragging = true;
                    // A drag taken by something else (a list under a button) ends the press:
                    // the button is let go and will not click.
                    if (drag != st.press.Get()) {
                        Execute<IPointerUpHandler>(
                            st.press.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(st.data); });
                        st.press.Reset();
                        st.click.Reset();
                        st.data.pointerPress.Reset();
                    }
                    Execute<IBeginDragHandler>(
                        drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(st.data); });
                }
            }
            // Not an else: the move that crosses the threshold sends OnBeginDrag and then OnDrag,
            // so its distance is not lost.
            if (drag && st.data.dragging) {
                Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(st.data); });
            }
            break;
        }
        case InputEvent::Type::PointerUp:
            if (st.down) Release(st, e.position);
            break;
        default:
            break;
    }
}

// A wheel goes to what is under the mouse, whether a button is down or not.
void Scroll(const InputEvent& e) {
    // Uses event data of its own, so a wheel turn during a press leaves that press and its drag
    // untouched.
    PointerEventData data;
    data.position = data.pressPosition = e.position;
    data.scrollDelta = e.amount;
    GameObject* hit = HitObject(e.position);
    data.pointerEnter = hit;
    Execute<IScrollHandler>(FindHandler<IScrollHandler>(hit),
                            [&](IScrollHandler& h) { h.OnScroll(data); });
}

}  // namespace

void UiSystem::Install() {
    State& s = S();
    // Later calls must do nothing, since a second set of hooks would process the same events
    // twice.
    if (s.installed) return;
    s.installed = true;
    s.items.reserve(256);
    Engine::AddHook(Phase::Pointer, [] { ProcessPointerEvents(); });
    Engine::AddHook(Phase::Shutdown, [] {
        State& st = S();
        st.pointers = {};
        st.items.clear();
    });
}

// Returns the shared list, which the next call clears and refills; don't keep the reference or its
// items across calls.
const std::vector<UiSystem::Item>& UiSystem::Collect() {
    State& s = S();
    s.items.clear();
    s.groups.clear();
    for (Canvas* c : Canvas::All()) {
        if (c->drawsOnItsOwn() && c->gameObject().activeInHierarchy()) s.groups.push_back(c);
    }
    std::sort(s.groups.begin(), s.groups.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        // Equal sorting orders fall back on creation order, as std::sort alone may swap equal
        // elements from one frame to the next.
        return a->creationSerial() < b->creationSerial();
    });
    for (Canvas* c : s.groups) {
        Visit(c->gameObject(), Affine{}, Rect{}, Above(c->gameObject()), true);
    }
    return s.items;
}

Graphic* UiSystem::Raycast(Vec2 pos) {
    const auto& items = S().items;
    for (size_t i = items.size(); i-- > 0;) {
        const Item& it = items[i];
        // A graphic passed over here lets the touch through to what lies beneath. Neither alpha
        // nor interactable is looked at, so an invisible or non-interactable graphic can still
        // catch it.
        if (!it.graphic->raycastTarget || !it.blocksRaycasts) continue;
        if (it.clipped && !(pos.x >= it.clip.x && pos.y >= it.clip.y &&
                            pos.x <= it.clip.x + it.clip.w && pos.y <= it.clip.y + it.clip.h))
            continue;
        // A matrix squashed flat, by a scale of 0 for instance, has no inverse to bring the point
        // into local space.
        if (std::fabs(it.toScreen.Determinant()) < 1e-12f) continue;
        Vec2 local = it.toScreen.Inverse().Apply(pos);
        if (!it.rect.Contains(local)) continue;
        if (!it.graphic->HitTest(local, it.rect)) continue;
        return it.graphic;
    }
    return nullptr;
}

bool UiSystem::IsPointerOverUI(int pointerId) {
    int id = std::clamp(pointerId, 0, kMaxPointers - 1);
    const PointerState& st = S().pointers[static_cast<size_t>(id)];
    // overUi is set at the press and not updated by moves, so a press begun on the world stays a
    // world press when it slides over a button.
    return st.down && st.overUi;
}

// Walks the ancestors directly instead of reading the collected list, so the answer follows the
// tree as it is now.
bool UiSystem::IsInteractable(const GameObject& object) {
    if (!object.activeInHierarchy()) return false;
    Inherited in = Above(object);
    ApplyGroups(object, in);
    return in.blocks && in.interactable;
}

void UiSystem::ProcessPointerEvents() {
    auto forUi = [](const InputEvent& e) {
        return e.type == InputEvent::Type::PointerDown || e.type == InputEvent::Type::PointerMove ||
               e.type == InputEvent::Type::PointerUp || e.type == InputEvent::Type::Scroll;
    };
    // Frames without pointer input skip the layout and the tree walks altogether.
    bool any = false;
    for (const InputEvent& e : Input::Events()) {
        if (forUi(e)) {
            any = true;
            break;
        }
    }
    if (!any) return;
    RunLayout();
    for (const InputEvent& e : Input::Events()) {
        if (!forUi(e)) continue;
        // Handlers may move, show or hide things: look again before each event.
        Collect();
        if (e.type == InputEvent::Type::Scroll) {
            Scroll(e);
        } else {
            HandlePointer(e);
        }
    }
}

void UiSystem::RunLayout() {
    LayoutGroup::ArrangeAll();
}

namespace {

// The graphics under `o` in drawing order, switched off or not.
void GraphicsUnder(GameObject& o, std::vector<Graphic*>& out) {
    for (const auto& c : o.components()) {
        if (auto* g = dynamic_cast<Graphic*>(c.get())) out.push_back(g);
    }
    for (Transform* child : o.transform().children()) GraphicsUnder(child->gameObject(), out);
}

}  // namespace

// The graphics are gathered anew on each call and `next` is an index into them, so the tree must
// keep its graphics and their order between calls. If `more` allows two of five, `next` is 2 on
// return and the following call begins with the third.
bool UiSystem::Prepare(GameObject& root, size_t& next, const std::function<bool()>& more) {
    static UiDrawList* unseen = new UiDrawList();
    std::vector<Graphic*> graphics;
    GraphicsUnder(root, graphics);
    for (; next < graphics.size(); ++next) {
        if (!more()) return false;
        unseen->Clear();
        MeshBuilder mesh(*unseen);
        Graphic* g = graphics[next];
        RectTransform& rt = g->rectTransform();
        mesh.Begin(rt.LocalToScreen(), 1.0f, false, {});
        g->Populate(mesh, rt.rect());
    }
    unseen->Clear();
    return true;
}

void UiSystem::BuildDrawList(UiDrawList& out) {
    out.Clear();
    RunLayout();
    MeshBuilder mesh(out);
    for (const Item& it : Collect()) {
        // Fully transparent or fully clipped items add nothing to the picture, so neither they nor
        // their shadows are built.
        if (it.alpha <= 0.0f) continue;
        if (it.clipped && (it.clip.w <= 0.0f || it.clip.h <= 0.0f)) continue;
        Graphic* g = it.graphic;
        for (const auto& c : g->gameObject().components()) {
            auto* fx = dynamic_cast<const Shadow*>(c.get());
            if (!fx || !fx->enabled()) continue;
            // Shadow copies go in ahead of the graphic so that they lie beneath it. Each copy
            // fills the same mesh again with another offset and colour.
            for (int k = 0; k < fx->copies(); ++k) {
                mesh.Begin(it.toScreen, it.alpha, it.clipped, it.clip);
                mesh.SetEffect(fx->offset(k), fx->effectColor, fx->useGraphicAlpha);
                g->Populate(mesh, it.rect);
            }
        }
        mesh.Begin(it.toScreen, it.alpha, it.clipped, it.clip);
        g->Populate(mesh, it.rect);
    }
}

}  // namespace engine
