#pragma once
#include "engine/physics/Collider.h"

namespace hw {

/// A sphere around `center`; the object's largest axis scale sizes it.
class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;  ///< [Limit: > 0]

 protected:
  physics::ShapeKey shapeKey() const override;
  physics::ColliderShape BuildShape(Vector3 scale) const override;
  Vector3 ClosestPointInFrame(Vector3 local, Vector3 scale) const override;
};

}  // namespace hw
