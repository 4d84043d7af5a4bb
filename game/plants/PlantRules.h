#pragma once
// The potted plants' pure rules: how a plant scores a zombie as a target, the
// aim cone of the shooting plants, the pea shooter's lifted aim and the
// arcing shell's flight.
#include "engine/math/Vector3.h"

namespace hw {

/// Weights of a target's score: how straight ahead it stands, how near it is.
inline constexpr float kTargetAngleWeight = 0.35f;
inline constexpr float kTargetDistanceWeight = 0.65f;
/// The shooting plants fire only at targets closer than this to the muzzle's axis...
inline constexpr float kAimConeDegrees = 26.0f;
/// ...and nearer than this share of their detection radius.
inline constexpr float kAimRangeShare = 0.95f;

/// Score of a candidate `angleDegrees` off the plant's forward axis and
/// `distance` away, for a plant that sees `detectionRadius` far.
float TargetScore(float angleDegrees, float distance, float detectionRadius);

/// The shooting plants' aim test, given the muzzle's forward axis and the offset from the muzzle to the target.
bool IsInAimCone(Vector3 muzzleForward, Vector3 toTarget, float detectionRadius);

/// The pea shooter's unit aim at a target `toTarget` away: flat towards it,
/// lifted by `baseLift` plus `liftPerMetre` per metre of horizontal distance.
Vector3 LiftedAim(Vector3 toTarget, float baseLift, float liftPerMetre);

/// The flight of an arcing shell that rises `apexHeight` above its start and
/// lands on its destination after `flightTime`.
struct ArcFlight {
  Vector3 start;
  Vector3 destination;
  float flightTime = 0.0f;
  float apexHeight = 0.0f;
  float gravity = 0.0f;
  float vy0 = 0.0f;               ///< Initial upward speed.
  Vector3 horizontalVelocity;

  /// Where the shell is `elapsed` seconds after launch (held at the landing point after the flight).
  Vector3 PointAt(float elapsed) const;
};

/// The shortest flight and lowest apex a shell accepts.
inline constexpr float kMinFlightTime = 0.05f;
inline constexpr float kMinApexClearance = 0.01f;

ArcFlight PlanArc(Vector3 start, Vector3 destination, float desiredApexHeight, float desiredFlightTime);

}  // namespace hw
