#include "game/zombies/ZombieAttackScript.h"

#include "engine/core/World.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/NetRole.h"
#include "game/common/DamageReceiver.h"
#include "game/zombies/ShambletZombie.h"
#include "game/zombies/ZombieBody.h"
#include "game/zombies/ZombieTargeting.h"
#include "net/views/NetworkView.h"

namespace hw {

void ZombieAttackScript::Awake() {
  RemoteOperations::ReceiveAll(GetComponent<NetworkView>(), this);
  RegisterAnimationEvent("DealDamageEvent", [this] { DealDamageEvent(); });
  RegisterAnimationEvent("EndAttack", [this] { EndAttack(); });
}

bool ZombieAttackScript::isMyNPC() const { return isMinePottedPlantReward && isMinePottedPlantReward->isMyNPC; }

int ZombieAttackScript::dealerId() const {
  return isMinePottedPlantReward ? isMinePottedPlantReward->idDealer : kNoDamageDealer;
}

void ZombieAttackScript::Attack() {
  AttackOp::RunFromMaster(world(), GetComponent<NetworkView>(), [this] { Attack_Offline(); });
}

void ZombieAttackScript::Attack_RPC() {
  Attack_Offline();
}

void ZombieAttackScript::Attack_Offline() {
  // A new wind-up replaces one still running, so the older one cannot end the new attack early.
  StopCoroutine(attackRoutine_);
  attackRoutine_ = StartCoroutine(AttackRoutine());
}

Routine ZombieAttackScript::AttackRoutine() {
  isAttacking = true;
  FireRandomTrigger(animator, attackTriggers, world().random());
  PlayRandomClip(audioSource, attackSounds, world().random());
  lastAttackTime = world().time().time;
  co_await WaitForSeconds(attackCooldown);
  isAttacking = false;
}

bool ZombieAttackScript::TargetInRange() const {
  if (!target) return false;
  const Vector3 at = target->transform()->position();
  const float distance = zombieController ? zombieController->ReachDistanceTo(at)
                                          : Vector3::Distance(transform()->position(), at);
  return distance <= attackRange;
}

void ZombieAttackScript::DealDamageEvent() {
  if (!TargetInRange()) return;
  const NetRole role = RoleOf(world());
  if (role == NetRole::Alone) {
    DealDamageToTarget(kNoDamageDealer);
    return;
  }
  // Every client plays the hit frame, but the targets' damage entries already
  // carry a hit to the master and mirror it: the master applies it once, for
  // wave zombies too (credited to nobody) and for summoned ones under the
  // summoner's id. Hits applied on every client would count once per client.
  if (role == NetRole::Master) DealDamageToTarget(isMyNPC() ? dealerId() : kNoDamageDealer);
}

void ZombieAttackScript::DealDamageEvent_RPC(int damageDealerID) {
  // Kept for older masters that still send the hit around: only the master's
  // own copy may apply it, so the damage is not counted once per client.
  if (RoleOf(world()) != NetRole::Master || !TargetInRange()) return;
  DealDamageToTarget(damageDealerID);
}

void ZombieAttackScript::DealDamageToTarget(int damageDealerID) {
  if (!target || !IsZombieTargetTag(target->tag())) return;
  DamageReceiver* receiver = DamageReceiverOf(target.get());
  if (!receiver) return;
  receiver->ReceiveDamage({.amount = attackDamage,
                           .point = target->transform()->position(),
                           .dealerId = damageDealerID,
                           .attacker = AttackerKind::Potted,
                           .source = DamageSource::Melee,
                           .isMineDealer = isMyNPC()});
}

void ZombieAttackScript::EndAttack() { isAttacking = false; }

}  // namespace hw
