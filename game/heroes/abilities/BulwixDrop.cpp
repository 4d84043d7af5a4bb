/*
 * Lowers the wall a step per frame and, once a ray finds ground, snaps it there, tilts it to the
 * slope and switches itself off.
 */
#include "game/heroes/abilities/BulwixDrop.h"

#include "engine/core/World.h"
#include "engine/physics/Physics.h"

namespace hw {

namespace {
constexpr float kProbeSlack = 0.1f;
}

void BulwixDrop::Start() {
  if (!hasHeading) headingDegrees = transform()->rotation().eulerAngles().y;
  hasHeading = true;
}

void BulwixDrop::Update() {
  if (landed) return;
  const float step = fallSpeed * world().time().deltaTime;
  RaycastHit hit;
  // The ray reaches a little past this frame's step: at speed 2 and 0.02 seconds the step is 0.04
  // and the ray 0.14.
  if (Physics::Raycast(world(), transform()->position(), Vector3::down(), hit, step + kProbeSlack, groundMask)) {
    transform()->SetPosition(hit.point);
    const Quaternion upright = Quaternion::FromToRotation(Vector3::up(), hit.normal);
    // The heading is applied first and the tilt second; the other way round, the heading would
    // swing the wall's up axis off the normal.
    transform()->SetRotation(upright * Quaternion::Euler(0.0f, headingDegrees, 0.0f));
    landed = true;
    SetEnabled(false);
    return;
  }
  transform()->SetPosition(transform()->position() + Vector3::down() * step);
}

}  // namespace hw
