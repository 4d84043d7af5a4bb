/*
 * Holds the charge timer and a handful of pure functions that turn distances, heights, indices and
 * directions into plain results. Only AbilityCharges keeps state; the functions depend on their
 * arguments alone.
 */
#include "game/heroes/abilities/AbilityRules.h"

#include <algorithm>

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"

namespace hw {

namespace {
// For unit vectors this is an angle of about 37 degrees between the two headings.
constexpr float kBehindDot = 0.8f;
}

void AbilityCharges::Fill() {
  current = max;
  timer = 0.0f;
}

bool AbilityCharges::Advance(float dt) {
  // A duration of zero or less never gives charges back: a fixed stock.
  if (current >= max || duration <= 0.0f) return false;
  timer += dt;
  if (timer < duration) return false;
  // The surplus is lost and one call gives at most one charge: 4.9 + 0.3 against a duration of 5
  // leaves 0, not 0.2. A caller with a long gap has to split it.
  timer = 0.0f;
  current = std::min(current + 1, max);
  return true;
}

bool AbilityCharges::Spend() {
  if (current <= 0) return false;
  current -= 1;
  return true;
}

float AbilityCharges::CooldownFill() const {
  if (duration <= 0.0f) return 0.0f;
  return Mathf::Clamp01(1.0f - timer / duration);
}

float FalloffLerp(float nearValue, float farValue, float distance, float radius) {
  const float t = radius > 0.0f ? Mathf::Clamp01(distance / radius) : 1.0f;
  // From 100 to 20 over a radius of 10, a distance of 5 gives 60.
  return nearValue + (farValue - nearValue) * t;
}

float MineShakeAmplitude(float maxPower, float distance, float radius) {
  // Past the blast's radius the formula would turn negative and grow again;
  // a camera that far off is simply left still.
  if (radius <= 0.0f || distance >= radius) return 0.0f;
  return maxPower * (1.0f - distance / radius);
}

float DroneClimbInput(float verticalInput, float height, float maxHeight, float softLimit) {
  if (verticalInput <= 0.0f) return verticalInput;
  const float room = maxHeight - height;
  if (room <= 0.0f) return 0.0f;
  // The factor is 1 where the soft zone begins, so the input does not jump there. With a limit of
  // 4 and 1 unit of room, full input becomes 0.25.
  if (softLimit > 0.0f && room < softLimit) return verticalInput * room / softLimit;
  return verticalInput;
}

Vector3 VolleyDirection(int index, int count) {
  if (count <= 0) return Vector3::forward();
  // Index 2 of 8 is turned by 90 degrees.
  const float degrees = static_cast<float>(index) * 360.0f / static_cast<float>(count);
  return Quaternion::AngleAxis(degrees, Vector3::up()) * Vector3::forward();
}

bool IsBehind(Vector3 heroForward, Vector3 zombieForward) { return Vector3::Dot(heroForward, zombieForward) > kBehindDot; }

}  // namespace hw
