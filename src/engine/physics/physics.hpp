#pragma once

#include <cstddef>

namespace engine {

class Collider;

// Trigger contacts: the frame's physics phase. Each frame (unless the time scale is 0) it copies
// the world transforms of enabled colliders into the physics world, finds the pairs that began
// to touch, and then calls OnTriggerEnter on every enabled component of both objects of each
// new pair: first those of one object (with the other's collider), then the other's. Pairs that
// began in the same phase are taken in an order that hangs only on the order the colliders were
// switched on and off in (never on where they stand): by the earlier of the two sides that moved,
// then by the other side.
//
// Callbacks may disable, deactivate, destroy or create colliders and objects: each delivery
// first checks that both colliders still exist, are enabled and still touch, and that neither
// object is about to be destroyed; an enter whose contact ended meanwhile is dropped.
class Physics {
public:
    // Hooks the physics phase into the frame loop, once. Every collider calls it when it is
    // made, so game code need not.
    static void Install();

    // Pairs of colliders touching now (tests, debugging).
    static size_t touchingPairCount();
    // Enabled colliders in the physics world (tests, debugging).
    static size_t enabledColliderCount();
};

}  // namespace engine
