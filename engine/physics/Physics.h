/*
 * Lets code that holds a World ask physics questions without fetching the PhysicsWorld itself. The
 * functions look it up through Of on every call, pass their arguments on and return its answer.
 * Nothing is stored here.
 */
#pragma once
// The whole physics in one include, with free forms of the queries for code
// that holds a World rather than its PhysicsWorld:
// Physics::Raycast(world, origin, direction, hit, ...).
#include <utility>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace hw::Physics {

inline PhysicsWorld& Of(World& world) { return world.Local<PhysicsWorld>(); }

// Forwarding keeps an lvalue argument a reference, so a `hit` variable passed here is the one the
// method receives. Left-out trailing arguments take the method's own defaults. A bare braced list
// cannot be deduced, so write the type, as in Vector3{0, 1, 0}.
template <class... A>
bool Raycast(World& world, A&&... args) { return Of(world).Raycast(std::forward<A>(args)...); }
template <class... A>
std::vector<RaycastHit> RaycastAll(World& world, A&&... args) { return Of(world).RaycastAll(std::forward<A>(args)...); }
template <class... A>
bool Linecast(World& world, A&&... args) { return Of(world).Linecast(std::forward<A>(args)...); }
template <class... A>
bool SphereCast(World& world, A&&... args) { return Of(world).SphereCast(std::forward<A>(args)...); }
template <class... A>
std::vector<RaycastHit> SphereCastAll(World& world, A&&... args) { return Of(world).SphereCastAll(std::forward<A>(args)...); }
template <class... A>
std::vector<Collider*> OverlapSphere(World& world, A&&... args) { return Of(world).OverlapSphere(std::forward<A>(args)...); }
template <class... A>
bool CheckSphere(World& world, A&&... args) { return Of(world).CheckSphere(std::forward<A>(args)...); }
template <class... A>
std::vector<Collider*> OverlapBox(World& world, A&&... args) { return Of(world).OverlapBox(std::forward<A>(args)...); }
template <class... A>
bool CheckBox(World& world, A&&... args) { return Of(world).CheckBox(std::forward<A>(args)...); }
// The order of the layers does not matter, and passing false lets them collide again. A layer
// outside 0..31 logs an error and changes nothing.
inline void IgnoreLayerCollision(World& world, int a, int b, bool ignore = true) { Of(world).IgnoreLayerCollision(a, b, ignore); }

}  // namespace hw::Physics
