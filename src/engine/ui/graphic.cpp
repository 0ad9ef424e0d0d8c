/*
 * Finds or adds the rect transform a graphic fills and caches it, so later calls skip the
 * component lookup.
 */
#include "engine/ui/graphic.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

void Graphic::Awake() {
    rectTransform();
    UiSystem::Install();
}

RectTransform& Graphic::rectTransform() const {
    if (!_rect) _rect = GetComponent<RectTransform>();
    if (!_rect) _rect = gameObject().AddComponent<RectTransform>();
    return *_rect;
}

}  // namespace engine
