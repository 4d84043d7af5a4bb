/*
 * Gives a sphere its Bullet shape and its closest-point answer, both sized through
 * physics::SphereRadius so that the two agree.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/physics/PhysicsBinding.h"
#include "engine/physics/ShapeScale.h"

namespace hw {

physics::ShapeKey SphereCollider::shapeKey() const { return {{radius, 0.0f, 0.0f, 0.0f}, nullptr}; }

physics::ColliderShape SphereCollider::BuildShape(Vector3 scale) const {
  physics::ColliderShape built;
  built.shape = std::make_unique<btSphereShape>(physics::SphereRadius(radius, scale));
  return built;
}

Vector3 SphereCollider::ClosestPointInFrame(Vector3 local, Vector3 scale) const {
  const float r = physics::SphereRadius(radius, scale);
  const float d = local.magnitude();
  // A point at the centre takes the first branch, so d is never zero in the division.
  return d <= r ? local : local * (r / d);
}

}  // namespace hw
