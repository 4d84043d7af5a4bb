#pragma once
#include <memory>

#include "engine/physics/Collider.h"

namespace hw {

/// A triangle mesh, for ground and level geometry. Without `convex` it is hollow
/// and only static or kinematic; on a body the solver moves it acts as the
/// convex hull of its vertices. With no mesh set, the object's MeshFilter mesh is used.
class MeshCollider final : public Collider {
 public:
  std::shared_ptr<const Mesh> sharedMesh;
  bool convex = false;

  /// The mesh the shape is built from: `sharedMesh`, else the MeshFilter's.
  std::shared_ptr<const Mesh> effectiveMesh() const;

 protected:
  physics::ShapeKey shapeKey() const override;
  physics::ColliderShape BuildShape(Vector3 scale) const override;
  Vector3 ClosestPointInFrame(Vector3 local, Vector3 scale) const override;

 private:
  friend class PhysicsWorld;
  /// The convex hull of the same vertices, for a body the solver moves.
  physics::ColliderShape BuildHull(Vector3 scale) const;
};

}  // namespace hw
