#pragma once
// Exact ray tests against spheres, boxes and capsules. Rays that start inside a
// shape do not hit it. These spare the queries Bullet's iterative convex casts,
// which dominate the cost of long rays through crowded scenes.
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <LinearMath/btTransform.h>

namespace hw::physics {

struct RayHit {
  float distance = 0.0f;
  btVector3 normal;  ///< In world space, facing the ray's origin.
};

/// Whether `shape` is one of the primitives RaycastPrimitive answers.
bool IsRayPrimitive(const btCollisionShape* shape);

/// `direction` is unit length; hits lie within [0, length].
bool RaycastPrimitive(const btCollisionShape* shape, const btTransform& pose, const btVector3& origin,
                      const btVector3& direction, float length, RayHit& hit);

}  // namespace hw::physics
