// The mover works in three passes, as character controllers usually do: up
// (the step offset plus any upward motion), sideways (sliding along what it
// meets), then down (undoing the step and any downward motion). Every pass is a
// capsule sweep, so no move, however long, goes through static geometry.
#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Finite.h"
#include "engine/physics/PhysicsBinding.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/ShapeScale.h"

namespace hw {

namespace {

constexpr float kContactGap = 0.001f;   ///< Left between the skin and what a sweep struck.
constexpr int kSlideIterations = 4;
constexpr int kRecoveryIterations = 4;
constexpr float kGroundProbeNudge = 0.01f;

struct MoveOutcome {
  Vector3 center;
  CollisionFlags flags = CollisionFlags::None;
  /// The down pass ended on ground it may not stand on after a step: steeper than
  /// the slope limit, or higher above the feet than the step offset.
  bool badLanding = false;
};


}  // namespace

namespace physics {

class CharacterMover {
 public:
  CharacterMover(PhysicsWorld& physics, const CharacterController& cc, float slopeLimit, float skin)
      : physics_(physics), cc_(cc), slopeLimit_(slopeLimit), skin_(skin) {}

  /// Takes the capsule out of anything it was left overlapping.
  Vector3 Recover(Vector3 center, float radius) const {
    for (int i = 0; i < kRecoveryIterations; ++i) {
      const Vector3 push = physics_.PenetrationPush(cc_, center, radius + skin_ - kContactGap * 0.5f);
      if (push.sqrMagnitude() < 1e-12f) break;
      center += push + push.normalized() * kContactGap;
    }
    return center;
  }

  /// `snapDown`: the mover stood on ground; it follows ground that falls away
  /// by up to the step offset (slopes walked down, steps down) instead of leaving it.
  MoveOutcome Attempt(Vector3 start, Vector3 motion, float stepOffset, bool snapDown) const {
    MoveOutcome out{start};
    const Vector3 up = Vector3::up();
    const float feet = start.y - BottomOffset();
    const float vertical = motion.y;
    const Vector3 sideways{motion.x, 0.0f, motion.z};
    const float stepUp = sideways.sqrMagnitude() > 1e-12f ? stepOffset : 0.0f;

    const float upDistance = stepUp + std::max(vertical, 0.0f);
    float rose = 0.0f;
    if (upDistance > 0.0f) {
      const auto s = Sweep(out.center, up * upDistance);
      rose = s.hit ? std::max(s.distance - kContactGap, 0.0f) : upDistance;
      out.center += up * rose;
      if (s.hit && vertical > 0.0f && rose < upDistance) out.flags |= CollisionFlags::Above;
    }
    const float stepRise = std::min(rose, stepUp);

    if (sideways.sqrMagnitude() > 1e-12f) out.flags |= Slide(out.center, sideways, feet + stepOffset);

    const float downDistance = stepRise + std::max(-vertical, 0.0f);
    const float reach = downDistance + (snapDown && vertical <= 0.0f && sideways.sqrMagnitude() > 1e-12f ? stepOffset : 0.0f);
    if (reach > 0.0f) {
      const auto s = Sweep(out.center, -up * reach);
      const bool beyondMotion = s.hit && s.distance - kContactGap > downDistance;
      if (!s.hit || (beyondMotion && (s.normal.y <= 1e-4f || !Walkable(GroundNormal(out.center, s))))) {
        out.center -= up * downDistance;
      } else {
        out.center -= up * std::max(s.distance - kContactGap, 0.0f);
        if (s.normal.y > 1e-4f) {
          out.flags |= CollisionFlags::Below;
          out.badLanding = !Walkable(GroundNormal(out.center, s)) || s.point.y > feet + stepOffset + 1e-3f;
        } else {
          out.flags |= CollisionFlags::Sides;
        }
      }
    }
    return out;
  }

 private:
  physics::SweepResult Sweep(Vector3 from, Vector3 delta) const { return physics_.SweepController(cc_, from, delta, skin_); }

  bool Walkable(Vector3 normal) const { return normal.y > 0.0f && Vector3::Angle(normal, Vector3::up()) <= slopeLimit_ + 1e-3f; }

  /// The sweep's normal is rounded at edges; the surface under the touch point tells the truth.
  Vector3 GroundNormal(Vector3 center, const physics::SweepResult& s) const {
    Vector3 toward{s.point.x - center.x, 0.0f, s.point.z - center.z};
    const Vector3 probe = s.point + toward.normalized() * kGroundProbeNudge;
    return physics_.GroundNormalAt(cc_, probe, s.normal);
  }

  /// From the capsule's centre down to the lowest point of its skin.
  float BottomOffset() const {
    const physics::CapsuleSize size = physics::ScaledCapsule(cc_.radius, cc_.height, 1, cc_.transform()->lossyScale());
    return size.halfSegment + size.radius + skin_;
  }

  /// Moves sideways, sliding along walls and walkable slopes; walls, steep slopes
  /// and edges above `climbable` (the step offset over the feet) stop it.
  CollisionFlags Slide(Vector3& center, Vector3 motion, float climbable) const {
    CollisionFlags flags = CollisionFlags::None;
    Vector3 remaining = motion;
    Vector3 firstNormal;
    bool haveFirst = false;
    for (int i = 0; i < kSlideIterations; ++i) {
      const float length = remaining.magnitude();
      if (length < 1e-6f) break;
      const auto s = Sweep(center, remaining);
      if (!s.hit) {
        center += remaining;
        break;
      }
      const Vector3 dir = remaining / length;
      const float travel = std::max(s.distance - kContactGap, 0.0f);
      center += dir * travel;
      Vector3 n = s.normal;
      if (!Walkable(n) || s.point.y > climbable + 1e-3f) {
        // Walls and steep slopes block like a vertical plane: no climbing along them.
        n.y = 0.0f;
        n = n.normalized();
        flags |= CollisionFlags::Sides;
        if (n == Vector3::zero()) break;
      }
      remaining = Vector3::ProjectOnPlane(dir * (length - travel), n);
      if (haveFirst && Vector3::Dot(remaining, firstNormal) < 0.0f) {
        const Vector3 crease = Vector3::Cross(firstNormal, n).normalized();
        remaining = crease * Vector3::Dot(remaining, crease);
      }
      if (Vector3::Dot(remaining, motion) <= 0.0f) break;
      firstNormal = n;
      haveFirst = true;
    }
    return flags;
  }

  PhysicsWorld& physics_;
  const CharacterController& cc_;
  float slopeLimit_;
  float skin_;
};

}  // namespace physics

CharacterController::CharacterController() { center = Vector3::zero(); }

physics::ShapeKey CharacterController::shapeKey() const { return {{radius, height, 0.0f, 0.0f}, nullptr}; }

physics::ColliderShape CharacterController::BuildShape(Vector3 scale) const {
  const physics::CapsuleSize c = physics::ScaledCapsule(radius, height, 1, scale);
  physics::ColliderShape built;
  built.shape = std::make_unique<btCapsuleShape>(c.radius, c.halfSegment * 2.0f);
  return built;
}

Vector3 CharacterController::ClosestPointInFrame(Vector3 local, Vector3 scale) const {
  const physics::CapsuleSize c = physics::ScaledCapsule(radius, height, 1, scale);
  const Vector3 onAxis{0.0f, std::clamp(local.y, -c.halfSegment, c.halfSegment), 0.0f};
  const Vector3 away = local - onAxis;
  const float d = away.magnitude();
  return d <= c.radius ? local : onAxis + away * (c.radius / d);
}

CollisionFlags CharacterController::Move(Vector3 motion) {
  PhysicsWorld* physics = physicsWorld();
  if (!physics) {
    log().Warning("CharacterController.Move called on inactive controller " + name());
    return CollisionFlags::None;
  }
  if (!Finite(motion)) {
    log().Warning("CharacterController.Move on " + name() + " was given a motion that is not a number; ignored");
    return collisionFlags_;
  }
  if (motion.magnitude() < std::max(minMoveDistance, 0.0f)) {
    velocity_ = Vector3::zero();
    collisionFlags_ = CollisionFlags::None;
    return collisionFlags_;
  }
  physics->EnsureSynced();
  const Vector3 startPosition = transform()->position();
  const Vector3 startCenter = transform()->TransformPoint(center);
  const float skin = std::max(skinWidth, kContactGap * 2.0f);
  const float limit = std::clamp(slopeLimit, 0.0f, 90.0f);
  const physics::CharacterMover mover(*physics, *this, limit, skin);
  const float capsuleRadius = physics::ScaledCapsule(radius, height, 1, transform()->lossyScale()).radius;
  const Vector3 from = mover.Recover(startCenter, capsuleRadius);
  const float step = std::max(stepOffset, 0.0f);
  MoveOutcome outcome = mover.Attempt(from, motion, step, isGrounded_);
  // Stepping up must not carry the mover onto ground it could not walk up.
  if (step > 0.0f && outcome.badLanding && outcome.center.y > from.y + 1e-4f) outcome = mover.Attempt(from, motion, 0.0f, false);
  const Vector3 displacement = outcome.center - startCenter;
  transform()->SetPosition(startPosition + displacement);
  physics->PlaceController(*this);
  const float dt = world().time().deltaTime;
  velocity_ = dt > 0.0f ? displacement / dt : Vector3::zero();
  collisionFlags_ = outcome.flags;
  isGrounded_ = HasFlag(outcome.flags, CollisionFlags::Below);
  return collisionFlags_;
}

bool CharacterController::SimpleMove(Vector3 speed) {
  PhysicsWorld* physics = physicsWorld();
  if (!physics) {
    log().Warning("CharacterController.SimpleMove called on inactive controller " + name());
    return false;
  }
  const float dt = world().time().deltaTime;
  if (isGrounded_) fallSpeed_ = 0.0f;
  fallSpeed_ += physics->gravity().y * dt;
  Move(Vector3{speed.x, 0.0f, speed.z} * dt + Vector3::up() * (fallSpeed_ * dt));
  return isGrounded_;
}

}  // namespace hw
