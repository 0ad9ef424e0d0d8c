#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

class GameObject;

// One pointer's event: the mouse (pointer 0) or a finger (1 and up).
struct PointerEventData {
    int pointerId = 0;
    Vec2 position{};       // window pixels, origin top-left
    Vec2 delta{};          // since the pointer's last event
    Vec2 pressPosition{};  // where it went down
    bool dragging = false;
    Vec2 scrollDelta{};  // a wheel's turn in notches (scroll events), y away from the player
    // The element the pointer went down on (its down handler), and the one it is over.
    Handle<GameObject> pointerPress;
    Handle<GameObject> pointerEnter;

    // The position in canvas units and in the main camera's world (z 0).
    Vec2 canvasPosition() const;
    Vec3 worldPosition() const;
};

// Handlers: a component that derives from one of these gets that event when a pointer acts on
// its object's topmost graphic, or on a graphic below it in the hierarchy that has no handler
// of that kind itself (events go to the nearest handler at or above what was touched).
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {  // the element pressed, when its pointer lifts (wherever it is)
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {  // down and up on the same element
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IPointerEnterHandler {  // a pressed pointer comes onto the element (or goes down on it)
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {  // a pressed pointer leaves it, or lifts over it
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IBeginDragHandler {  // the pressed pointer has moved past the drag threshold
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {  // every move while dragging
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {  // the dragging pointer lifts
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

class IScrollHandler {  // a mouse wheel turns over the element (no button need be down)
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};

enum class EventTriggerType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    BeginDrag,
    Drag,
    EndDrag
};

// Callbacks for pointer events on its object, set up in the scene (or by another component):
// the in-scene wiring of buttons that call an operation on press and another on release.
// It takes every kind of event for its object, so events do not pass on to the objects above.
class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    using Callback = std::function<void(PointerEventData&)>;
    void Add(EventTriggerType type, Callback callback);
    void Add(EventTriggerType type, std::function<void()> callback);

    void OnPointerDown(PointerEventData& e) override { Run(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Run(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Run(EventTriggerType::PointerClick, e); }
    void OnPointerEnter(PointerEventData& e) override { Run(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Run(EventTriggerType::PointerExit, e); }
    void OnBeginDrag(PointerEventData& e) override { Run(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Run(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Run(EventTriggerType::EndDrag, e); }

private:
    void Run(EventTriggerType type, PointerEventData& e);
    struct Entry {
        EventTriggerType type;
        Callback callback;
    };
    std::vector<Entry> _entries;
};

}  // namespace engine
