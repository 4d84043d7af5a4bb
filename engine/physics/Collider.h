#pragma once
// Base of every collider. A collider follows its object's world pose (the
// object's lossy scale applies to the shape) and belongs to the nearest
// Rigidbody up its hierarchy; without one it is static. Disabling the
// component or deactivating the object takes it out of the simulation.
// Field changes take effect at the next physics step, or at once on Refresh().
#include <array>
#include <memory>

#include "engine/core/Component.h"
#include "engine/mesh/Mesh.h"

namespace hw {

class PhysicsWorld;
class Rigidbody;

namespace physics {
struct ColliderBinding;
struct ColliderShape;
class QueryFilter;

/// The values a shape was built from, compared to tell when to rebuild it.
struct ShapeKey {
  std::array<float, 4> values{};
  const void* mesh = nullptr;
  bool operator==(const ShapeKey&) const = default;
};
}  // namespace physics

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger = false;
  Vector3 center;  ///< In the object's local space, scaled with it.

  /// The Rigidbody this collider moves with, or null when it is static.
  Rigidbody* attachedRigidbody() const;
  /// World-space box around the shape; empty while the collider is out of the simulation.
  Bounds bounds() const;
  /// The point of the shape nearest to `position`; `position` itself when it is inside.
  Vector3 ClosestPoint(Vector3 position) const;
  /// Applies changed fields and transforms to the simulation now.
  void Refresh();
  bool inSimulation() const { return binding_ != nullptr; }

  void OnEnable() final;
  void OnDisable() final;

 protected:
  virtual physics::ShapeKey shapeKey() const = 0;
  /// The shape for the given lossy scale, centred on the collider's frame.
  virtual physics::ColliderShape BuildShape(Vector3 scale) const = 0;
  /// `local` is in the collider's frame (origin at the scaled centre, axes of the
  /// object's rotation); dimensions are scaled by `scale`.
  virtual Vector3 ClosestPointInFrame(Vector3 local, Vector3 scale) const = 0;
  /// Character movers keep their capsule upright whatever the object's rotation.
  virtual bool followsRotation() const { return true; }
  PhysicsWorld* physicsWorld() const { return physics_; }

 private:
  friend class PhysicsWorld;
  friend class physics::QueryFilter;
  std::unique_ptr<physics::ColliderBinding> binding_;
  PhysicsWorld* physics_ = nullptr;
};

}  // namespace hw
