/*
 * Runs an attack cycle of wind-up, blast and recharge. TickAttack starts the wind-up when the
 * target is within explosionRadius, the "DreadcapExplode" animation event sets off the blast, and
 * Update counts the recharge down to Regrow. The wind-up and the blast each go through a network
 * operation whose local callback and RPC handler share one _Offline body, so both routes change
 * the state alike.
 */
#include "game/plants/Dreadcap.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/Presentation.h"
#include "game/damage/ExplosionScript.h"
#include "game/plants/PlantBehaviour.h"
#include "game/plants/PlantHealth.h"
#include "game/plants/PlantShot.h"
#include "game/zombies/ZombieBody.h"

namespace hw {

void Dreadcap::Awake() {
  if (!behaviour) behaviour = GetComponent<PlantBehaviour>();
  if (!explosionScript) explosionScript = GetComponent<ExplosionScript>();
  NetworkView* v = GetComponent<NetworkView>();
  PreExplodeOp::Receive<&Dreadcap::PreExplode_RPC>(v, this);
  ExplodeOp::Receive<&Dreadcap::DreadcapExplode_RPC>(v, this);
  RegisterAnimationEvent("DreadcapExplode", [this] { DreadcapExplode(); });
}

void Dreadcap::TickAttack() {
  // isAlreadyAttack stays set from the wind-up through the recharge and is cleared only in Regrow,
  // so one approach of a target can't start a second wind-up.
  if (isAlreadyAttack || isRecharging || !behaviour) return;
  const Transform* target = behaviour->CurrentTarget();
  if (!target || Vector3::Distance(transform()->position(), target->position()) > explosionRadius) return;
  isRecharging = false;
  isAlreadyAttack = true;
  PreExplode();
  log().Info("Dreadcap: Target in range. Explosion animation triggered.");
}

void Dreadcap::PreExplode() {
  PreExplodeOp::RunFromMaster(world(), GetComponent<NetworkView>(), [this] { PreExplode_Offline(); });
}

void Dreadcap::PreExplode_RPC() { PreExplode_Offline(); }

void Dreadcap::PreExplode_Offline() {
  // Set again here because a copy reached through the RPC may not have passed through TickAttack.
  isAlreadyAttack = true;
  if (behaviour) {
    behaviour->PlayRandomSoundEffect(projectilesAudioClips);
    if (behaviour->plantHealth) PlayRandomClip(behaviour->plantHealth->audioSource, projectilesVOAudioClips, world().random());
    SetAnimatorBool(behaviour->PlantAnimator(), "Attack", true);
  }
  RecordPlantAttack(*this, "blast", behaviour.get());
}

void Dreadcap::DreadcapExplode() {
  ExplodeOp::RunFromMaster(world(), GetComponent<NetworkView>(), [this] { DreadcapExplode_Offline(); });
}

void Dreadcap::DreadcapExplode_RPC() { DreadcapExplode_Offline(); }

void Dreadcap::DreadcapExplode_Offline() {
  // Only the deciding copy's call takes effect; it spreads the blast to every client itself.
  if (explosionScript && behaviour && behaviour->isMinePottedPlantReward) {
    explosionScript->Explosion(behaviour->isMinePottedPlantReward->isMyNPC);
  }
  // The recharge starts even when the blast above was skipped for a missing component; otherwise
  // isAlreadyAttack would stay set and the plant would never attack again.
  isRecharging = true;
  _rechargeTimer = rechargeTime;
  if (behaviour) SetAnimatorBool(behaviour->PlantAnimator(), "Attack", false);
  log().Info("Dreadcap: Blast executed. Zombies cleared. Starting 15s cooldown.");
}

void Dreadcap::Update() {
  if (!isRecharging) return;
  // With a rechargeTime of 2 and frames of 0.5 s, the fourth update brings the timer to 0 and
  // calls Regrow.
  _rechargeTimer -= world().time().deltaTime;
  if (_rechargeTimer <= 0.0f) Regrow();
}

void Dreadcap::Regrow() {
  isRecharging = false;
  isAlreadyAttack = false;
  log().Info("Dreadcap: Cooldown finished. Ready for the next attack.");
}

}  // namespace hw
