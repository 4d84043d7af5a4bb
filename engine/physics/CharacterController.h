#pragma once
// The character mover: an upright capsule that Move() sweeps through the level,
// sliding along walls, climbing steps up to `stepOffset` and refusing slopes
// steeper than `slopeLimit`. It is stopped by static and kinematic colliders
// (and ignores those of its own hierarchy); bodies the solver moves are pushed
// aside by the simulation, and triggers see it.
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"

namespace hw {

class CharacterController final : public Collider {
 public:
  float height = 2.0f;          ///< End to end, caps included. [Limit: >= 2 * radius in effect]
  float radius = 0.5f;          ///< [Limit: > 0]
  float slopeLimit = 45.0f;     ///< Steepest walkable ground, degrees from level. [Limit: 0..90]
  float stepOffset = 0.3f;      ///< Tallest ledge climbed without a jump. [Limit: >= 0]
  float skinWidth = 0.08f;      ///< Gap kept to what the capsule touches. [Limit: > 0]
  float minMoveDistance = 0.001f;  ///< Shorter moves are not made at all. [Limit: >= 0]

  CharacterController();

  /// Moves by `motion` (world units, not per second) with collision.
  CollisionFlags Move(Vector3 motion);
  /// Moves horizontally at `speed` units per second for this frame, falling under gravity.
  /// Returns whether the mover stands on ground afterwards.
  bool SimpleMove(Vector3 speed);

  /// The last Move touched ground below.
  bool isGrounded() const { return isGrounded_; }
  /// Displacement of the last Move over the frame time.
  Vector3 velocity() const { return velocity_; }
  CollisionFlags collisionFlags() const { return collisionFlags_; }

 protected:
  physics::ShapeKey shapeKey() const override;
  physics::ColliderShape BuildShape(Vector3 scale) const override;
  Vector3 ClosestPointInFrame(Vector3 local, Vector3 scale) const override;
  bool followsRotation() const override { return false; }

 private:
  friend class PhysicsWorld;
  bool isGrounded_ = false;
  Vector3 velocity_;
  CollisionFlags collisionFlags_ = CollisionFlags::None;
  float fallSpeed_ = 0.0f;  ///< SimpleMove's vertical speed, reset on ground.
};

}  // namespace hw
