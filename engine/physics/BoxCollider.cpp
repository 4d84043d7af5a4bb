/*
 * Builds the Bullet box for an edge size and scale and finds the nearest point in the collider's
 * frame, both from the same half extents.
 */
#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsBinding.h"
#include "engine/physics/ShapeScale.h"

namespace hw {

physics::ShapeKey BoxCollider::shapeKey() const { return {{size.x, size.y, size.z, 0.0f}, nullptr}; }

physics::ColliderShape BoxCollider::BuildShape(Vector3 scale) const {
  const Vector3 half = physics::HalfExtents(size, scale);
  physics::ColliderShape built;
  built.shape = std::make_unique<btBoxShape>(physics::ToBt(half));
  return built;
}

Vector3 BoxCollider::ClosestPointInFrame(Vector3 local, Vector3 scale) const {
  // With half extents of 1, local (3, 0.5, -2) clamps to (1, 0.5, -1).
  const Vector3 half = physics::HalfExtents(size, scale);
  return {std::clamp(local.x, -half.x, half.x), std::clamp(local.y, -half.y, half.y),
          std::clamp(local.z, -half.z, half.z)};
}

}  // namespace hw
