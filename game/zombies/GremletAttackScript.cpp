#include "game/zombies/GremletAttackScript.h"

#include "engine/core/World.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/MasterSwitchHook.h"
#include "game/common/NetRole.h"
#include "game/zombies/ZombieBody.h"
#include "game/zombies/ZombieHealth.h"
#include "net/views/NetworkView.h"

namespace hw {

GremletAttackScript::GremletAttackScript() = default;
GremletAttackScript::~GremletAttackScript() = default;

void GremletAttackScript::Awake() {
  if (!zombieHealth) zombieHealth = GetComponent<ZombieHealth>();
  RemoteOperations::ReceiveAll(GetComponent<NetworkView>(), this);
  // In a room the master's blast ends the zombie on the other clients: their
  // own wind-ups run for times of their own, and the master removes the
  // zombie when its wind-up ends, often before theirs.
  RegisterMessage("Exploded", [this](const MessageArgument&) {
    if (RoleOf(world()) == NetRole::Other && zombieHealth) zombieHealth->DieOffline(dealerId());
  });
  masterSwitch_ = std::make_unique<MasterSwitchHook>(world(), [this] {
    if (RoleOf(world()) != NetRole::Master) return;
    if (NetworkView* v = GetComponent<NetworkView>()) v->RequestOwnership();
  });
}

void GremletAttackScript::OnDestroy() { masterSwitch_.reset(); }

bool GremletAttackScript::isMyNPC() const { return isMinePottedPlantReward && isMinePottedPlantReward->isMyNPC; }

int GremletAttackScript::dealerId() const {
  return isMinePottedPlantReward ? isMinePottedPlantReward->idDealer : kNoDamageDealer;
}

void GremletAttackScript::Attack() {
  // One blast per zombie, whoever asks again (a new master's recovery included).
  if (isAttacking) return;
  AttackOp::RunFromMaster(world(), GetComponent<NetworkView>(), [this] { Attack_Offline(); });
}

void GremletAttackScript::Attack_RPC() {
  Attack_Offline();
}

void GremletAttackScript::Attack_Offline() {
  if (isAttacking) return;
  StartCoroutine(AttackRoutine());
}

Routine GremletAttackScript::AttackRoutine() {
  isAttacking = true;
  if (!attackTriggers.empty()) {
    SetAnimatorInt(animator, attackTriggers[world().random().Index(static_cast<int>(attackTriggers.size()))], 1);
  }
  PlayRandomClip(audioSource, attackSounds, world().random());
  co_await WaitForSeconds(world().random().Range(kMinWindUp, kMaxWindUp));
  // Another client's copy ends with the master's blast (see Awake); one that
  // has become master since carries the blast on itself.
  if (RoleOf(world()) == NetRole::Other) co_return;
  // The blast is the zombie's ExplosionScript (game/damage), set off by this
  // message so that the zombies need not include the blasts: alone it blasts
  // here, in a room the master's copy spreads it and alone applies its damage.
  MessageArgument blast;
  blast.intParameter = isMyNPC() ? 1 : 0;
  gameObject()->SendMessage("Explosion", blast);
  if (zombieHealth) zombieHealth->DieOffline(dealerId());
}

}  // namespace hw
