/*
 * Fires a straight beam in two stages. TickAttack, on the deciding client, starts the shoot
 * animation everywhere and sets the next firing time; the animation's "ShootLaser" event then
 * calls ShootLaser, which shows the beam and deals the damage. The visible beam and the damage are
 * independent: the damage comes from a ray cast at that instant, not from the flying object.
 */
#include "game/plants/Glintsprout.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "game/common/Presentation.h"
#include "game/plants/PlantBehaviour.h"
#include "game/plants/PlantHealth.h"
#include "game/plants/PlantShot.h"
#include "game/zombies/ZombieBody.h"
#include "game/zombies/ZombieHealth.h"

namespace hw {

void Glintsprout::Awake() {
  if (!behaviour) behaviour = GetComponent<PlantBehaviour>();
  NetworkView* v = GetComponent<NetworkView>();
  PlayShootAnimationOp::Receive<&Glintsprout::PlayShootAnimation_RPC>(v, this);
  SpawnLaserVisualOp::Receive<&Glintsprout::SpawnLaserVisual_RPC>(v, this);
  RegisterAnimationEvent("ShootLaser", [this] { ShootLaser(); });
}

void Glintsprout::TickAttack() {
  // CanFire runs before the time check and drops a target that is no longer valid, even while the
  // plant is still waiting to fire.
  if (!behaviour || !behaviour->CanFire(firePoint.get()) || world().time().time < nextFireTime) return;
  PlayShootAnimationOp::RunFromMaster(world(), GetComponent<NetworkView>(), [this] { PlayShootAnimation_RPC(); });
  nextFireTime = world().time().time + fireRate;
}

void Glintsprout::PlayShootAnimation_RPC() {
  if (behaviour) SetAnimatorTrigger(behaviour->PlantAnimator(), "Shoot");
}

void Glintsprout::ShootLaser() {
  // The animation plays on every client and so can raise this event on each; only the deciding one
  // may go on to deal damage.
  if (IsOtherClient(world())) return;
  SpawnLaserVisualOp::RunFromMaster(world(), GetComponent<NetworkView>(), [this] { SpawnLaserVisualLocal(); });
  ExecuteLaserDamage();
}

void Glintsprout::SpawnLaserVisual_RPC() { SpawnLaserVisualLocal(); }

void Glintsprout::SpawnLaserVisualLocal() {
  RecordPlantAttack(*this, "beam", behaviour.get());
  if (behaviour) {
    behaviour->PlayRandomSoundEffect(shootSounds);
    if (behaviour->plantHealth) PlayRandomClip(behaviour->plantHealth->audioSource, shootVOSounds, world().random());
    behaviour->PlayRandomSoundEffectDistant(shootSoundsDistant);
  }
  // Sounds come first, so a missing muzzle or effect template costs only the visible beam.
  if (!firePoint || projEffect.empty() || !world().HasTemplate(projEffect)) return;
  GameObject* beam = world().Instantiate(projEffect, firePoint->position(), firePoint->rotation());
  if (auto* body = beam ? beam->GetComponent<Rigidbody>() : nullptr) {
    body->AddForce(beam->transform()->forward() * fireForce, ForceMode::Impulse);
  }
}

int Glintsprout::ExecuteLaserDamage() {
  if (!firePoint) return 0;
  std::vector<ZombieHealth*> struck;
  for (const RaycastHit& hit : Physics::RaycastAll(world(), firePoint->position(), firePoint->forward(), laserRange)) {
    auto* zombie = hit.collider ? hit.collider->gameObject()->GetComponentInParent<ZombieHealth>() : nullptr;
    // A zombie may have several colliders on the line: three hits on one zombie make one entry,
    // one TakeDamage call and a return value of 1. Hit order doesn't matter, as each zombie takes
    // the same damage.
    if (zombie && std::find(struck.begin(), struck.end(), zombie) == struck.end()) struck.push_back(zombie);
  }
  const int dealer = behaviour ? behaviour->DamageDealerID() : kNoDamageDealer;
  for (ZombieHealth* zombie : struck) zombie->TakeDamage(damage, vector, dealer);
  return static_cast<int>(struck.size());
}

}  // namespace hw
