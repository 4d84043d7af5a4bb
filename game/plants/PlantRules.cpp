/*
 * Pure geometry for plants, with no world access and no kept state: a score and a cone test for
 * choosing targets, then a lifted direction or an arc for the shot. PlanArc works out a flight's
 * constants once and PointAt only evaluates them.
 */
#include "game/plants/PlantRules.h"

#include <algorithm>
#include <cmath>

namespace hw {

float TargetScore(float angleDegrees, float distance, float detectionRadius) {
  // A target 45 degrees off at half the radius scores 0.35 * 0.5 + 0.65 * 0.5 = 0.5; past 90
  // degrees the angle adds nothing.
  const float angleScore = 1.0f - std::min(angleDegrees / 90.0f, 1.0f);
  const float distanceScore = detectionRadius > 0.0f ? 1.0f - std::min(distance / detectionRadius, 1.0f) : 0.0f;
  return kTargetAngleWeight * angleScore + kTargetDistanceWeight * distanceScore;
}

bool IsInAimCone(Vector3 muzzleForward, Vector3 toTarget, float detectionRadius) {
  // The angle comes out of an arc cosine a hair off; a target at 26 degrees counts as 26.
  constexpr float kAngleSlack = 1e-3f;
  return Vector3::Angle(muzzleForward, toTarget) < kAimConeDegrees - kAngleSlack &&
         toTarget.magnitude() < kAimRangeShare * detectionRadius;
}

Vector3 LiftedAim(Vector3 toTarget, float baseLift, float liftPerMetre) {
  Vector3 flat{toTarget.x, 0.0f, toTarget.z};
  const float h = flat.magnitude();
  flat = h > 0.00001f ? flat / h : Vector3::zero();
  return Vector3{flat.x, baseLift + h * liftPerMetre, flat.z}.normalized();
}

ArcFlight PlanArc(Vector3 start, Vector3 destination, float desiredApexHeight, float desiredFlightTime) {
  ArcFlight a;
  a.start = start;
  a.destination = destination;
  a.flightTime = std::max(desiredFlightTime, kMinFlightTime);
  const float dy = destination.y - start.y;
  a.apexHeight = std::max({desiredApexHeight, dy + kMinApexClearance, kMinApexClearance});
  const float T = a.flightTime;
  // Rise takes sqrt(2H/g) and fall sqrt(2(H - dy)/g); their sum must be T. The apex clamp keeps H
  // - dy positive. With H = 4, dy = 0, T = 2, gravity is 8 and vy0 is 8.
  const float root = std::sqrt(a.apexHeight) + std::sqrt(a.apexHeight - dy);
  a.gravity = 2.0f * root * root / (T * T);
  a.vy0 = std::sqrt(2.0f * a.gravity * a.apexHeight);
  a.horizontalVelocity = {(destination.x - start.x) / T, 0.0f, (destination.z - start.z) / T};
  return a;
}

Vector3 ArcFlight::PointAt(float elapsed) const {
  const float e = std::min(elapsed, flightTime);
  return {start.x + e * horizontalVelocity.x, start.y + vy0 * e - 0.5f * gravity * e * e, start.z + e * horizontalVelocity.z};
}

}  // namespace hw
