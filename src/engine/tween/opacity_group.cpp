/*
 * Works out an object's opacity by multiplying group alphas up the parent chain, starting from 1.
 */
#include "engine/tween/opacity_group.hpp"

#include "engine/core/game_object.hpp"

namespace engine {

float OpacityGroup::EffectiveAlpha(const GameObject& object) {
    float alpha = 1.0f;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            // The trait is what makes the cast below valid.
            if (!c->HasTrait(kOpacityGroupTrait)) continue;
            const auto* group = static_cast<const OpacityGroup*>(c.get());
            if (group->enabled()) alpha *= group->alpha;
        }
    }
    return alpha;
}

}  // namespace engine
