#pragma once
// A body the physics steps move. Its colliders are the enabled ones on its
// object and on children that have no nearer Rigidbody; together they form one
// compound shape. Field changes (mass, isKinematic, drag...) take effect at the
// next physics step, or at once when any method below is called.
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/PhysicsTypes.h"

class btRigidBody;

namespace hw {

class PhysicsWorld;
namespace physics {
struct BodyBinding;
}

class Rigidbody final : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass = 1.0f;          ///< Kilograms. [Limit: > 0]
  float drag = 0.0f;          ///< Linear damping per second. [Limit: >= 0]
  float angularDrag = 0.05f;  ///< Angular damping per second. [Limit: >= 0]
  bool useGravity = true;
  /// Moved by its transform or MovePosition/MoveRotation, never by forces or contacts.
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
  float maxAngularVelocity = 7.0f;  ///< Radians per second. [Limit: > 0]

  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  /// Radians per second about world axes.
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 w);
  /// Centre of mass in the object's local space (unscaled), from the colliders' volumes.
  Vector3 centerOfMass() const;
  Vector3 worldCenterOfMass() const;

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
  /// A push away from `explosionPosition`, falling off linearly to nothing at
  /// `explosionRadius` (0: no falloff, any distance). The push seems to come from
  /// `upwardsModifier` below the explosion, which lifts what it throws.
  void AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius,
                         float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

  /// For kinematic bodies: reach this pose during the next physics step, pushing
  /// what is in the way. A body the solver moves is placed there.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() final;
  void OnDisable() final;

 private:
  friend class PhysicsWorld;
  /// The Bullet body with this component's fields applied, or null outside the simulation.
  static btRigidBody* Live(PhysicsWorld* physics, const Rigidbody* rb);
  /// What was asked of the body before it joined the simulation.
  struct Pending {
    Vector3 velocity, angularVelocity, force, torque;
  };
  std::unique_ptr<physics::BodyBinding> binding_;
  PhysicsWorld* physics_ = nullptr;
  Pending pending_;
};

}  // namespace hw
