/*
 * Forwards a component's motion requests to its Bullet body. Enabling registers the component with
 * the world's PhysicsWorld, while disabling or destroying it removes it. Most methods first ask
 * Live for an up-to-date body; without one, velocities, forces and torques collect in pending_,
 * where the velocity getters also read. Once a body exists, kinematic ones ignore velocities,
 * forces and torques and follow the pose targets that MovePosition and MoveRotation leave in
 * binding_.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsBinding.h"
#include "engine/physics/PhysicsWorld.h"

namespace hw {

using physics::FromBt;
using physics::ToBt;

// Defined here because the unique_ptr member needs the full BodyBinding, which the header only
// declares.
Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  if (physics_) physics_->RemoveBody(this);
}

void Rigidbody::OnEnable() { world().Local<PhysicsWorld>().AddBody(this); }

void Rigidbody::OnDisable() {
  if (physics_) physics_->RemoveBody(this);
}

// The const_cast lets const getters bring the body up to date before reading it, so even a read
// can reach PrepareBody.
btRigidBody* Rigidbody::Live(PhysicsWorld* physics, const Rigidbody* rb) {
  return physics ? physics->PrepareBody(const_cast<Rigidbody*>(rb)) : nullptr;
}

Vector3 Rigidbody::velocity() const {
  const btRigidBody* b = Live(physics_, this);
  return b ? FromBt(b->getLinearVelocity()) : pending_.velocity;
}

void Rigidbody::SetVelocity(Vector3 v) {
  btRigidBody* b = Live(physics_, this);
  if (!b) {
    pending_.velocity = v;
    return;
  }
  if (isKinematic) return;
  b->setLinearVelocity(ToBt(v));
  // Setting a velocity does not wake a sleeping Bullet body, so it is activated explicitly.
  b->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
  const btRigidBody* b = Live(physics_, this);
  return b ? FromBt(b->getAngularVelocity()) : pending_.angularVelocity;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  btRigidBody* b = Live(physics_, this);
  if (!b) {
    pending_.angularVelocity = w;
    return;
  }
  if (isKinematic) return;
  b->setAngularVelocity(ToBt(w));
  b->activate(true);
}

Vector3 Rigidbody::centerOfMass() const {
  // Called for its effect, not its result: binding_ is read only after the body has been prepared.
  Live(physics_, this);
  return binding_ ? binding_->centerOfMass : Vector3::zero();
}

Vector3 Rigidbody::worldCenterOfMass() const { return transform()->position() + transform()->rotation() * centerOfMass(); }

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  // The floor keeps the impulse division finite for a zero or negative mass.
  const float m = mass > 0.0f ? mass : 1e-6f;
  btRigidBody* b = Live(physics_, this);
  if (!b) {
    // Pending requests are converted with the mass at the time of the call. With mass 2, an
    // impulse of 10 adds 5 to the velocity and an acceleration of 3 adds 6 to the force.
    switch (mode) {
      case ForceMode::Force: pending_.force += force; break;
      case ForceMode::Acceleration: pending_.force += force * m; break;
      case ForceMode::Impulse: pending_.velocity += force / m; break;
      case ForceMode::VelocityChange: pending_.velocity += force; break;
    }
    return;
  }
  if (isKinematic) return;
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: b->applyCentralForce(ToBt(force * m)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(ToBt(force)); break;
    // Bullet divides impulses by mass, so multiplying first yields the requested change in
    // velocity.
    case ForceMode::VelocityChange: b->applyCentralImpulse(ToBt(force * m)); break;
  }
  b->activate(true);
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) { AddForce(transform()->rotation() * force, mode); }

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  btRigidBody* b = Live(physics_, this);
  if (!b) {
    if (mode == ForceMode::Force) pending_.torque += torque;
    else pending_.angularVelocity += torque;  // impulses before the body exists: a turn to start with
    return;
  }
  if (isKinematic) return;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: b->applyTorque(t); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
    // Written straight to the velocity so that inertia plays no part; the angular factor is
    // applied by hand because the setter does not do it.
    case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor()); break;
    case ForceMode::Acceleration:
      // Adds one fixed step's worth at once: 10 rad/s² with a step of 0.02 s adds 0.2 rad/s.
      b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor() * world().time().fixedDeltaTime);
      break;
  }
  b->activate(true);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
  btRigidBody* b = Live(physics_, this);
  if (!b || isKinematic) {
    // Without a live body the force is queued as a central one and the position is dropped; for a
    // kinematic body AddForce does nothing.
    AddForce(force, mode);
    return;
  }
  const float m = mass > 0.0f ? mass : 1e-6f;
  // Bullet expects the offset from the centre of mass in world axes, not a world position.
  const btVector3 arm = ToBt(position) - b->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: b->applyForce(ToBt(force), arm); break;
    case ForceMode::Acceleration: b->applyForce(ToBt(force * m), arm); break;
    case ForceMode::Impulse: b->applyImpulse(ToBt(force), arm); break;
    case ForceMode::VelocityChange: b->applyImpulse(ToBt(force * m), arm); break;
  }
  b->activate(true);
}

void Rigidbody::AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
  const Vector3 com = worldCenterOfMass();
  const float distance = Vector3::Distance(com, explosionPosition);
  if (explosionRadius > 0.0f && distance > explosionRadius) return;
  // Falloff uses the real explosion point, while the direction below uses the lowered one. At
  // distance 4 of radius 10 the push is scaled by 0.6.
  const float falloff = explosionRadius > 0.0f ? 1.0f - distance / explosionRadius : 1.0f;
  Vector3 dir = (com - (explosionPosition - Vector3::up() * upwardsModifier)).normalized();
  // A centre of mass right at the push's source gives no direction, so the push goes up.
  if (dir == Vector3::zero()) dir = Vector3::up();
  AddForce(dir * (explosionForce * falloff), mode);
}

void Rigidbody::MovePosition(Vector3 position) {
  if (!physics_) {
    transform()->SetPosition(position);
    return;
  }
  auto& b = *binding_;
  // The first request since the flag was last clear fills in the current rotation, so moving alone
  // does not turn the body. A rotation already requested is kept, which is why the flag is tested
  // before it is set.
  if (!b.hasMoveTarget) b.moveRotation = transform()->rotation();
  b.hasMoveTarget = true;
  b.movePosition = position;
}

void Rigidbody::MoveRotation(Quaternion rotation) {
  if (!physics_) {
    transform()->SetRotation(rotation);
    return;
  }
  auto& b = *binding_;
  // The mirror of MovePosition: the current position is held unless a target is already waiting.
  if (!b.hasMoveTarget) b.movePosition = transform()->position();
  b.hasMoveTarget = true;
  b.moveRotation = rotation.normalized();
}

void Rigidbody::Sleep() {
  btRigidBody* b = Live(physics_, this);
  if (!b || isKinematic) return;
  // Velocities are cleared first, or the body would resume its old motion on waking.
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (btRigidBody* b = Live(physics_, this)) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
  const btRigidBody* b = Live(physics_, this);
  return b && !isKinematic && b->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace hw
