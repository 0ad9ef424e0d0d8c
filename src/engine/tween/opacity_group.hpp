#pragma once

#include "engine/core/component.hpp"

namespace engine {

class GameObject;

// The opacity of a whole subtree: everything drawn under this object is multiplied by `alpha`
// (and by the alpha of every group above it). UI drawing reads it; tweens fade it.
// For the UI it also decides touches: with `blocksRaycasts` off nothing under it takes a
// touch (touches go to what lies behind); with `interactable` off its buttons and switches
// ignore presses. `ignoreParentGroups` starts afresh from this group.
class OpacityGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    OpacityGroup() { AddTrait(kOpacityGroupTrait); }

    // The product of the alphas of every enabled group on `object` and on its ancestors.
    static float EffectiveAlpha(const GameObject& object);
};

}  // namespace engine
