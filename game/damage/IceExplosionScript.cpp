/*
 * Runs one freezing blast: it makes the effect, gathers what stands in the sphere, then chills,
 * damages, plays a sound and records the hits. Explosion and Explosion_RPC both end in Blast,
 * whose applyDamage flag decides whether targets are changed or merely counted. Chill runs first
 * and deals with frost effects and heroes; the rest of Blast deals with plants and zombies.
 * lastHits_ adds both parts up.
 */
#include "game/damage/IceExplosionScript.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/damage/ExplosionScript.h"
#include "game/projectiles/ProjectileTargets.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/ZombieBody.h"

namespace hw {

void IceExplosionScript::Awake() {
  ExplosionOp::Receive<&IceExplosionScript::Explosion_RPC>(GetComponent<NetworkView>(), this);
}

int IceExplosionScript::dealerId() const {
  return isMinePottedPlantReward ? isMinePottedPlantReward->idDealer : kNoDamageDealer;
}

void IceExplosionScript::Explosion(bool isMyExplode) {
  ExplosionOp::RunFromMaster(world(), GetComponent<NetworkView>(), [&] { Blast(isMyExplode, true); }, isMyExplode);
}

void IceExplosionScript::Explosion_RPC(bool isMyExplode) { Blast(isMyExplode, RoleOf(world()) != NetRole::Other); }

void IceExplosionScript::Blast(bool isMyExplode, bool applyDamage) {
  const Vector3 centre = transform()->position();
  if (!explosionEffect.empty() && world().HasTemplate(explosionEffect)) {
    world().Instantiate(explosionEffect, centre, transform()->rotation());
  }
  // Collected once and passed to Chill, so heroes, plants and zombies are picked from one list
  // with the same distances.
  const auto victims = FindBlastVictims(world(), centre, _explosionRadius, layersForDamage);
  lastHits_ = Chill(victims, isMyExplode, applyDamage);
  // The hero switches stay unset here because Chill has already dealt with heroes; setting them
  // would hurt a hero twice.
  BlastTargets plantsAndZombies;
  plantsAndZombies.damageForPlants = damageForPlants;
  plantsAndZombies.damageForZombies = damageForZombies;
  for (const BlastVictim& v : SelectBlastTargets(victims, plantsAndZombies)) {
    // Counted before the applyDamage check, so a client that only shows the blast still gets a hit
    // count.
    ++lastHits_;
    if (!applyDamage) continue;
    const float amount = BlastFalloff(static_cast<float>(minDamage), static_cast<float>(maxDamage), v.distance, _explosionRadius);
    v.receiver->ReceiveDamage(BlastHit(amount, vector, dealerId(), isPottedNPC, isMyExplode));
  }
  PlayRandomClip(audioSource, explosionSounds, world().random());
  world().Local<MatchTrace>().Record("explosion", {{"kind", "ice"}, {"hits", lastHits_}});
}

int IceExplosionScript::Chill(const std::vector<BlastVictim>& victims, bool isMyExplode, bool apply) {
  const Vector3 centre = transform()->position();
  const float minIce = static_cast<float>(minDamageIce);
  const float maxIce = static_cast<float>(maxDamageIce);
  int hits = 0;
  // Frost effects sit beside the health; each one is chilled once, by its nearest collider.
  std::vector<std::pair<FrostEffectEntry*, float>> chilled;
  for (Collider* c : Physics::OverlapSphere(world(), centre, _explosionRadius, layersForDamage)) {
    auto* frost = c->gameObject()->GetComponentInParent<FrostEffectEntry>();
    if (!frost) continue;
    const float d = Vector3::Distance(centre, c->transform()->position());
    auto known = std::find_if(chilled.begin(), chilled.end(), [frost](const auto& e) { return e.first == frost; });
    // With two colliders of one frost effect at distances 5 and 3, the entry ends at 3 whichever
    // comes first.
    if (known == chilled.end()) chilled.emplace_back(frost, d);
    else known->second = std::min(known->second, d);
  }
  if (apply) {
    for (const auto& [frost, d] : chilled) frost->TakeFrozenBuff(BlastFalloff(minIce, maxIce, d, _explosionRadius));
  }
  BlastTargets heroes;
  heroes.damageForPlantsPlayers = damageForPlantsPlayers;
  heroes.damageForZombiesPlayers = damageForZombiesPlayers;
  for (const BlastVictim& v : SelectBlastTargets(victims, heroes)) {
    ++hits;
    // Heroes take the chill itself as damage.
    if (apply) v.receiver->ReceiveDamage(BlastHit(BlastFalloff(minIce, maxIce, v.distance, _explosionRadius), centre,
                                                  dealerId(), isPottedNPC, isMyExplode));
  }
  // An object with both a frost effect and a selected health adds to both counts. Three frost
  // effects and one hero give 4 here, and two plants then raise lastHits_ to 6.
  return hits + static_cast<int>(chilled.size());
}

}  // namespace hw
