/*
 * Builds UI objects in layers: Node makes a bare object with a rect transform, the panel, picture
 * and label makers add one component to it, and MakeButton joins a panel, an icon and a caption
 * with the press effect and the click. The makers leave the outer object's size and position
 * unset, so the caller lays it out afterwards, for instance with Place or Fill.
 */
#include "ui/widgets.hpp"

#include <string>

#include "common/trace.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace widgets {

namespace {

engine::Color LookColor(Look look) {
    switch (look) {
        case Look::Main:
            return Palette::Accent;
        case Look::Danger:
            return Palette::Danger;
        case Look::Quiet:
            // Quiet leaves the switch for the return below it, which also gives any value outside
            // the enum a colour.
            break;
    }
    return Palette::Quiet;
}

engine::Color LookText(Look look) {
    return look == Look::Main ? Palette::AccentText : Palette::Text;
}

// Presses in while held, as a phone button answers a thumb within one frame.
void AddPressScale(engine::GameObject& object) {
    auto* trigger = object.AddComponent<engine::EventTrigger>();
    // The callbacks hold a handle, not a pointer, and check it on each event, so they do nothing
    // once the object is gone.
    engine::Handle<engine::GameObject> handle(&object);
    trigger->Add(engine::EventTriggerType::PointerDown, [handle] {
        if (auto* go = handle.Get()) {
            // A release tween still running would go on writing the scale over the pressed one, so
            // it is ended first.
            engine::Tween::Kill(*go);
            go->transform().SetLocalScale({0.92f, 0.92f, 1.0f});
        }
    });
    // Shared by pointer up and pointer exit, so a finger that slides off the button also lets it
    // grow back. Unscaled time keeps the tween moving while a popup holds the time scale at 0.
    auto release = [handle] {
        if (auto* go = handle.Get()) engine::Tween::Scale(*go, 1.0f, 0.1f).SetUnscaled();
    };
    trigger->Add(engine::EventTriggerType::PointerUp, release);
    trigger->Add(engine::EventTriggerType::PointerExit, release);
}

}  // namespace

engine::GameObject* Node(engine::GameObject& parent, const char* name) {
    auto* go = engine::GameObject::Create(name);
    go->transform().SetParent(&parent.transform(), false);
    go->AddComponent<engine::RectTransform>();
    return go;
}

// Adds the rect transform when the object has none, so the layout helpers also work on objects not
// made by Node.
engine::RectTransform* RectOf(engine::GameObject& object) {
    auto* rt = object.GetComponent<engine::RectTransform>();
    return rt ? rt : object.AddComponent<engine::RectTransform>();
}

void Place(engine::GameObject& object, engine::Vec2 anchor, engine::Vec2 at, engine::Vec2 size) {
    RectOf(object)->Place(anchor, at, size);
}

void Fill(engine::GameObject& object, float margin) {
    RectOf(object)->Stretch(margin, margin, margin, margin);
}

engine::Image* Panel(engine::GameObject& parent, const char* name, engine::Color color) {
    auto* go = Node(parent, name);
    auto* image = go->AddComponent<engine::Image>();
    image->SetSprite("Sprites/UI/panel");
    image->type = engine::Image::Type::Sliced;
    // Sliced with the same border on all four sides, the corners keep their shape while the middle
    // stretches to the panel's size.
    image->border = {kCorner, kCorner, kCorner, kCorner};
    image->color = color;
    return image;
}

engine::Image* Flat(engine::GameObject& parent, const char* name, engine::Color color) {
    auto* go = Node(parent, name);
    auto* image = go->AddComponent<engine::Image>();
    image->color = color;
    return image;
}

engine::Image* Picture(engine::GameObject& parent, const char* name, std::string_view sprite,
                       engine::Color color) {
    auto* go = Node(parent, name);
    auto* image = go->AddComponent<engine::Image>();
    image->SetSprite(sprite);
    image->preserveAspect = true;
    image->color = color;
    // Takes no pointer events, so a press on a button's icon reaches the button's panel behind it.
    image->raycastTarget = false;
    return image;
}

engine::Text* Label(engine::GameObject& parent, const char* name, std::string_view text, float size,
                    engine::Color color, bool display) {
    auto* go = Node(parent, name);
    auto* label = go->AddComponent<engine::Text>();
    label->font = display ? kDisplayFont : kBodyFont;
    label->fontSize = size;
    label->color = color;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->wrap = true;
    label->SetText(text);
    return label;
}

// The panel's own object carries the button and the press effect, so the icon and caption, its
// children, shrink with it. An empty caption or icon string leaves that part null in the result.
ButtonParts MakeButton(engine::GameObject& parent, const char* name, std::string_view caption,
                       std::string_view icon, Look look, std::function<void()> onClick) {
    ButtonParts parts;
    parts.background = Panel(parent, name, LookColor(look));
    engine::GameObject& go = parts.background->gameObject();
    parts.button = go.AddComponent<engine::Button>();
    AddPressScale(go);
    const bool hasCaption = !caption.empty();
    const bool hasIcon = !icon.empty();
    if (hasIcon) {
        parts.icon = Picture(go, "Icon", icon, LookText(look));
        auto* rt = RectOf(parts.icon->gameObject());
        if (hasCaption) {
            // The icon at the left, the caption beside it.
            rt->anchorMin = {0.0f, 0.5f};
            rt->anchorMax = {0.0f, 0.5f};
            rt->sizeDelta = {72.0f, 72.0f};
            rt->SetAnchoredPosition({76.0f, 0.0f});
        } else {
            rt->Stretch(24.0f, 24.0f, 24.0f, 24.0f);
        }
    }
    if (hasCaption) {
        parts.caption = Label(go, "Caption", caption, 56.0f, LookText(look));
        parts.caption->wrap = false;
        // Beside an icon the caption starts 120 from the left: the icon is centred at 76 and 72
        // wide, so it ends at 76 + 36 = 112, which leaves a gap of 8. Without one, both sides get
        // 24.
        RectOf(parts.caption->gameObject())->Stretch(hasIcon ? 120.0f : 24.0f, 8.0f, 24.0f, 8.0f);
    }
    // The listener outlives this call, so it keeps its own copy of the name instead of the
    // caller's pointer.
    const std::string traced(name);
    parts.button->onClick.AddListener([traced, onClick = std::move(onClick)] {
        if (Trace::enabled()) Trace::Emit("button", {{"button", traced}});
        // A button may be made without an action; calling an empty std::function would throw.
        if (onClick) onClick();
    });
    return parts;
}

engine::Vec2 ScreenCentre(engine::GameObject& object) {
    return RectOf(object)->ScreenPosition();
}

}  // namespace widgets
