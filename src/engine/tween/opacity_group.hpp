#pragma once

#include <cstdint>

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
    // One of a group's touch switches: reads and assigns as a bool, and counts every change,
    // so that what depends on the switches (whether a button can be pressed) is worked out
    // again only after one of them changed.
    class Switch {
    public:
        Switch(bool on) : _on(on) {}  // NOLINT: assigned and read as a plain bool
        Switch(const Switch&) = delete;
        Switch& operator=(const Switch& other) { return *this = static_cast<bool>(other); }
        Switch& operator=(bool on) {
            if (on != _on) {
                _on = on;
                ++changes;
            }
            return *this;
        }
        operator bool() const { return _on; }  // NOLINT: read as a plain bool

    private:
        bool _on;
    };

    float alpha = 1.0f;
    Switch interactable = true;
    Switch blocksRaycasts = true;
    Switch ignoreParentGroups = false;

    // Goes up with every change of a switch of any group and with every group made; together
    // with Component::stateGeneration (groups enabled, disabled, destroyed, objects moved or
    // switched on or off) it tells when the touch state of the groups may have changed.
    static inline uint64_t changes = 0;

    OpacityGroup() {
        AddTrait(kOpacityGroupTrait);
        ++changes;
    }

    // The product of the alphas of every enabled group on `object` and on its ancestors.
    static float EffectiveAlpha(const GameObject& object);
};

}  // namespace engine
