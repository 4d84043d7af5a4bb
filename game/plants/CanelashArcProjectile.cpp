/*
 * Moves a shell along a precomputed arc and ends the flight in one area blast. Launch stores the
 * plan and arms the shell; Update and OnTriggerEnter then watch for the end and hand it to
 * Explode. The inFlight and exploded flags keep both of them idle before Launch and during the
 * short delay before the object is removed.
 */
#include "game/plants/CanelashArcProjectile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "game/common/DamageReceiver.h"
#include "game/common/NetRole.h"

namespace hw {

namespace {
constexpr float kMinStep = 0.0001f;
constexpr float kRemoveAfter = 0.1f;
}  // namespace

void CanelashArcProjectile::Launch(const Transform& firePoint, Vector3 destination, float desiredApexHeight,
                                   float desiredFlightTime) {
  arc_ = PlanArc(firePoint.position(), destination, desiredApexHeight, desiredFlightTime);
  // These fields are copies of the plan. Update takes positions from arc_ and reads only
  // flightTime from here, so changing targetPos or gravity in flight doesn't bend the path.
  startPos = arc_.start;
  targetPos = arc_.destination;
  flightTime = arc_.flightTime;
  apexHeight = arc_.apexHeight;
  gravity = arc_.gravity;
  vy0 = arc_.vy0;
  horizontalVelocity = arc_.horizontalVelocity;
  elapsed = 0.0f;
  exploded = false;
  inFlight = true;
  transform()->SetPosition(startPos);
}

void CanelashArcProjectile::Update() {
  if (!inFlight || exploded) return;
  elapsed += world().time().deltaTime;
  // Clamping makes the last step end on the arc's end point: with a flight time of 1.2 s, a frame
  // that brings elapsed to 1.21 still uses 1.2.
  const float e = std::min(elapsed, flightTime);
  const Vector3 p = arc_.PointAt(e);
  const Vector3 here = transform()->position();
  const Vector3 step = p - here;
  const float length = step.magnitude();
  if (length > kMinStep) {
    RaycastHit hit;
    // The ray covers the stretch moved in this frame, so a thin obstacle between two positions is
    // still met. The length check above also keeps the division away from zero.
    if (Physics::Raycast(world(), here, step / length, hit, length, obstacleMask)) {
      Explode(hit.point);
      return;
    }
  }
  transform()->SetPosition(p);
  if (e >= flightTime) Explode(p);
}

void CanelashArcProjectile::OnTriggerEnter(Collider* other) {
  if (!inFlight || exploded || !other) return;
  // The ray in Update tests obstacles alone, so touching something on hittableMask in mid-air is
  // noticed here.
  if ((hittableMask | obstacleMask) & Layers::Mask(other->gameObject()->layer())) Explode(transform()->position());
}

int CanelashArcProjectile::Explode(Vector3 point) {
  exploded = true;
  inFlight = false;
  if (!explosionVfx.empty() && world().HasTemplate(explosionVfx)) world().Instantiate(explosionVfx, point, Quaternion::identity());
  const bool deals = !IsOtherClient(world());
  std::vector<DamageReceiver*> hurt;
  for (Collider* c : Physics::OverlapSphere(world(), point, splashRadius, hittableMask)) {
    const float d = Vector3::Distance(point, c->transform()->position());
    char line[256];
    std::snprintf(line, sizeof line, "Canelash hit %s for %g dmg at distance %.2f", c->gameObject()->name().c_str(), damage, d);
    log().Info(line);
    DamageReceiver* r = AreaDamageReceiverOf(c->gameObject());
    // Several colliders can lead to the same receiver, which must be hurt and counted once. Three
    // colliders of one zombie give three log lines but one entry in hurt.
    if (!r || std::strcmp(r->DamageKind(), "zombie") != 0 || std::find(hurt.begin(), hurt.end(), r) != hurt.end()) continue;
    hurt.push_back(r);
    DamageHit hit;
    hit.amount = damage;
    hit.point = point;
    hit.attacker = AttackerKind::Potted;
    hit.source = DamageSource::Blast;
    if (deals) r->ReceiveDamage(hit);
  }
  world().Destroy(gameObject(), kRemoveAfter);
  return static_cast<int>(hurt.size());
}

}  // namespace hw
