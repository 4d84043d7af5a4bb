/*
 * Sets off a freezing blast when a target is in reach, then waits out a recharge. TickAttack
 * decides, RimecapExplode passes the decision on as a remote operation with a local version beside
 * it, and both routes end in the coroutine Expld, which plays the attack and the blast.
 */
#include "game/plants/RimecapScript.h"

#include "engine/core/World.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/Presentation.h"
#include "game/damage/IceExplosionScript.h"
#include "game/plants/PlantBehaviour.h"
#include "game/plants/PlantShot.h"

namespace hw {

void RimecapScript::Awake() {
  if (!behaviour) behaviour = GetComponent<PlantBehaviour>();
  if (!iceExplosionScript) iceExplosionScript = GetComponent<IceExplosionScript>();
  ExplodeOp::Receive<&RimecapScript::RimecapExplode_RPC>(GetComponent<NetworkView>(), this);
}

void RimecapScript::TickAttack() {
  if (isRecharging || !behaviour) return;
  const Transform* target = behaviour->CurrentTarget();
  if (!target || Vector3::Distance(transform()->position(), target->position()) > explosionRadius) return;
  RimecapExplode();
}

void RimecapScript::RimecapExplode() {
  ExplodeOp::RunFromMaster(world(), GetComponent<NetworkView>(), [this] { StartCoroutine(Expld()); });
}

void RimecapScript::RimecapExplode_RPC() { StartCoroutine(Expld()); }

Routine RimecapScript::Expld() {
  if (behaviour) SetAnimatorTrigger(behaviour->PlantAnimator(), "Attack");
  // Set before the wait, so TickAttack returns early until rechargeTime has passed, 15 seconds by
  // default.
  isRecharging = true;
  RecordPlantAttack(*this, "freeze", behaviour.get());
  if (iceExplosionScript) {
    // A copy without a behaviour or a reward component passes false.
    const bool mine = behaviour && behaviour->isMinePottedPlantReward && behaviour->isMinePottedPlantReward->isMyNPC;
    iceExplosionScript->Explosion(mine);
  }
  log().Info("ExplodeCor");
  co_await WaitForSeconds(rechargeTime);
  isRecharging = false;
}

}  // namespace hw
