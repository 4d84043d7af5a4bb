/*
 * Builds a Bullet capsule along the chosen axis and finds the nearest point in the collider's
 * frame, both sized by ScaledCapsule.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

#include "engine/physics/PhysicsBinding.h"
#include "engine/physics/ShapeScale.h"

namespace hw {

physics::ShapeKey CapsuleCollider::shapeKey() const {
  return {{radius, height, static_cast<float>(direction), 0.0f}, nullptr};
}

physics::ColliderShape CapsuleCollider::BuildShape(Vector3 scale) const {
  const physics::CapsuleSize c = physics::ScaledCapsule(radius, height, axis(), scale);
  physics::ColliderShape built;
  // Bullet wants the distance between the cap centres, not the end-to-end height.
  const float segment = c.halfSegment * 2.0f;
  switch (axis()) {
    case 0: built.shape = std::make_unique<btCapsuleShapeX>(c.radius, segment); break;
    case 2: built.shape = std::make_unique<btCapsuleShapeZ>(c.radius, segment); break;
    default: built.shape = std::make_unique<btCapsuleShape>(c.radius, segment); break;
  }
  return built;
}

Vector3 CapsuleCollider::ClosestPointInFrame(Vector3 local, Vector3 scale) const {
  const physics::CapsuleSize c = physics::ScaledCapsule(radius, height, axis(), scale);
  Vector3 onAxis;
  onAxis[axis()] = std::clamp(local[axis()], -c.halfSegment, c.halfSegment);
  const Vector3 away = local - onAxis;
  const float d = away.magnitude();
  // The nearest point lies on the radius around the closest segment point: radius 0.5 at distance
  // 2 scales `away` by 0.25. Points inside return first, which also avoids dividing by zero on the
  // axis.
  return d <= c.radius ? local : onAxis + away * (c.radius / d);
}

}  // namespace hw
