#pragma once

#include "engine/core/component.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/signal.hpp"

namespace engine {

class RectTransform;

// A list the player drags: `content` moves inside `viewport` (default: this object, which
// should carry a RectMask). Let go while moving, it glides on and slows down (`inertia`,
// `decelerationRate`: the share of speed kept after one second). It never shows past the
// content's ends: Clamped stops at them; Elastic lets a drag pull past them, resisting, and
// springs back on release (`elasticity` seconds, about). A mouse wheel over it moves the
// content `scrollSensitivity` canvas units a notch, stopping at the ends unless Unrestricted.
class ScrollRect : public Component,
                   public IPointerDownHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    // One row of a list at the reference screen (a level entry and its spacing on home).
    float scrollSensitivity = 180.0f;
    Vec2 velocity{};
    Signal<Vec2> onValueChanged;

    void Update() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

    bool dragging() const { return _dragging; }
    // 0 at the top (left) end, 1 at the bottom (right) end; per axis.
    Vec2 normalizedPosition();
    void SetNormalizedPosition(Vec2 p);
    // Moves the content so that none of it is past its ends (after the list changed).
    void Clamp();

private:
    RectTransform* View() const;
    // How far the content must move (canvas units) so it covers the view at the ends.
    Vec2 Offset(Vec2 delta) const;
    void SetContent(Vec2 position);
    bool _dragging = false;
    Vec2 _startContent{};
    Vec2 _startPointer{};
    Vec2 _lastContent{};
    Vec2 _springVelocity{};
};

}  // namespace engine
