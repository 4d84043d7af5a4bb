#pragma once
#include "engine/physics/Collider.h"

namespace hw {

/// A capsule around `center` along one of its object's axes.
class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f;  ///< [Limit: > 0]
  float height = 2.0f;  ///< End to end, caps included; never less than twice the radius in effect.
  int direction = 1;    ///< Axis of the capsule: 0 = X, 1 = Y, 2 = Z. [Limit: 0..2]

 protected:
  physics::ShapeKey shapeKey() const override;
  physics::ColliderShape BuildShape(Vector3 scale) const override;
  Vector3 ClosestPointInFrame(Vector3 local, Vector3 scale) const override;

 private:
  int axis() const { return direction < 0 || direction > 2 ? 1 : direction; }
};

}  // namespace hw
