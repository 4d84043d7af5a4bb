#pragma once
#include "engine/physics/Collider.h"

namespace hw {

/// A box centred on `center`, aligned with its object's axes.
class BoxCollider final : public Collider {
 public:
  Vector3 size = Vector3::one();  ///< Edge lengths before the object's scale. [Limit: > 0]

 protected:
  physics::ShapeKey shapeKey() const override;
  physics::ColliderShape BuildShape(Vector3 scale) const override;
  Vector3 ClosestPointInFrame(Vector3 local, Vector3 scale) const override;
};

}  // namespace hw
