#pragma once

// The physics world behind the colliders; used by collider.cpp and physics.cpp only, so no
// Box2D header reaches the rest of the engine or the game.

namespace engine {

class Collider;

namespace physics_world {

// A collider became enabled on an active object: it gets (or gets back) its body.
void Enable(Collider& collider);
// It stopped being so: its body leaves the world's contacts, ending them.
void Disable(Collider& collider);
// It is going away: its body is destroyed.
void Remove(Collider& collider);
bool Touching(const Collider& a, const Collider& b);

}  // namespace physics_world
}  // namespace engine
