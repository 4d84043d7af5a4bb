/*
 * While idle, the turret searches for a target every frame and starts a Volley at the point found.
 * The volley keeps that aim point even if the target moves, and isRecharging blocks new searches
 * until its recharge has ended.
 */
#include "game/plants/CanelashTurret.h"

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "game/plants/CanelashArcProjectile.h"

namespace hw {

void CanelashTurret::Update() {
  if (isRecharging || !firePoint) return;
  Vector3 aim;
  if (FindTarget(aim)) StartCoroutine(Volley(aim));
}

bool CanelashTurret::FindTarget(Vector3& out) const {
  const Vector3 from = firePoint->position();
  bool found = false;
  float best = 0.0f;
  for (Collider* c : Physics::OverlapSphere(world(), from, detectionRadius, zombieMask)) {
    const Vector3 centre = c->bounds().center;
    const Vector3 to = centre - from;
    const float d = to.magnitude();
    if (found && d >= best) continue;
    // Only candidates nearer than the best so far cost a ray. A centre exactly at the fire point
    // skips it, since the direction would divide by zero.
    if (d > 0.0f && Physics::Raycast(world(), from, to / d, d, obstacleMask)) continue;
    found = true;
    best = d;
    out = centre;
  }
  return found;
}

Routine CanelashTurret::Volley(Vector3 aim) {
  isRecharging = true;
  for (int i = 0; i < projectilesPerVolley; ++i) {
    if (firePoint && world().HasTemplate(projectilePrefab)) {
      GameObject* g = world().Instantiate(projectilePrefab, firePoint->position(), Quaternion::identity());
      const Vector2 spread = world().random().insideUnitCircle() * spreadRadius;
      if (auto* shell = g ? g->GetComponent<CanelashArcProjectile>() : nullptr) {
        shell->Launch(*firePoint, {aim.x + spread.x, aim.y, aim.z + spread.y}, apexHeight, flightTime);
      }
    }
    co_await WaitForSeconds(kShellGap);
  }
  // The gap also follows the last shell, so with the default values a cycle takes about 4 × 0.08 +
  // 3 = 3.32 s.
  co_await WaitForSeconds(rechargeTime);
  isRecharging = false;
}

}  // namespace hw
