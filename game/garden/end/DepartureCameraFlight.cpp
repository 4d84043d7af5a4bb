/*
 * Moves the camera on an arc around `focus`, computing each pose from elapsed time alone, so it
 * holds the end pose once `duration` has passed.
 */
#include "game/garden/end/DepartureCameraFlight.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"

namespace hw {

Vector3 DepartureCameraFlight::PositionAt(float elapsed) const {
  const float t = duration > 0.0f ? Mathf::Clamp01(elapsed / duration) : 1.0f;
  // Smoothstep, so the flight starts and stops gently; t = 0.5 gives 0.5, with the defaults 90
  // degrees, radius 12.5.
  const float eased = t * t * (3.0f - 2.0f * t);
  const float angle = sweepDegrees * eased * Mathf::Deg2Rad;
  const float radius = startRadius + (endRadius - startRadius) * eased;
  const float height = startHeight + (endHeight - startHeight) * eased;
  return focus + Vector3{std::sin(angle) * radius, height, -std::cos(angle) * radius};
}

void DepartureCameraFlight::LateUpdate() {
  if (!animator || !animator->GetBool("End")) return;
  elapsed_ += world().time().deltaTime;
  transform()->SetPosition(PositionAt(elapsed_));
  transform()->LookAt(focus + Vector3::up());
}

}  // namespace hw
