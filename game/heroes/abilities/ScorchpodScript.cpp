/*
 * Runs the bean from its start to its removal as one timed routine. Start draws both waits unless
 * the role is Other and hands them to RunFromMaster, which leads to FuseRoutine directly or
 * through Attack_RPC. The routine plays the animation and sound on each client, while SetOff and
 * Remove check the role or the ownership themselves, so the blast is not repeated by every copy.
 */
#include "game/heroes/abilities/ScorchpodScript.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/NetRole.h"
#include "game/damage/ExplosionScript.h"
#include "game/damage/IceExplosionScript.h"
#include "game/zombies/ZombieBody.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {
constexpr float kLongestWait = 60.0f;  ///< A fuse sent from elsewhere is held to this.
bool UsableWait(float s) { return std::isfinite(s) && s >= 0.0f && s <= kLongestWait; }
}  // namespace

void ScorchpodScript::Awake() { AttackOp::Receive<&ScorchpodScript::Attack_RPC>(GetComponent<NetworkView>(), this); }

void ScorchpodScript::Start() {
  const NetRole role = RoleOf(world());
  if (role == NetRole::Other) return;
  Random& random = world().random();
  const float delay = random.Range(kMinDelay, kMaxDelay);
  const float fuse = random.Range(minTime, maxTime);
  AttackOp::RunFromMaster(world(), GetComponent<NetworkView>(), [&] { StartCoroutine(FuseRoutine(delay, fuse)); }, delay,
                          fuse);
}

void ScorchpodScript::Attack_RPC(float delay, float explosionTime) {
  // FuseRoutine sets this flag, so a repeated call starts no second fuse.
  if (fuseStarted_) return;
  if (!UsableWait(delay) || !UsableWait(explosionTime)) {
    log().Warning("Attack_RPC refused: the fuse is not a usable time");
    return;
  }
  StartCoroutine(FuseRoutine(delay, explosionTime));
}

Routine ScorchpodScript::FuseRoutine(float delay, float fuse) {
  fuseStarted_ = true;
  co_await WaitForSeconds(delay);
  if (animator) animator->SetInteger("State", 1);
  PlayRandomClip(audioSource.get(), attackSounds, world().random());
  co_await WaitForSeconds(fuse);
  if (animator) animator->SetTrigger("Explode");
  // The blast waits for the clip: with the defaults it comes 2.63 to 5.13 seconds after the
  // routine starts.
  co_await WaitForSeconds(kExplodeClip);
  SetOff();
  Remove();
}

void ScorchpodScript::SetOff() {
  if (RoleOf(world()) == NetRole::Other) return;
  const bool isMine = isMinePottedPlantReward && isMinePottedPlantReward->isMyNPC;
  // The freezing blast wins when both are set, so a bean never sets off two.
  if (iceExplosionScript) iceExplosionScript->Explosion(isMine);
  else if (explosionScript) explosionScript->Explosion(isMine);
}

void ScorchpodScript::Remove() {
  NetworkView* v = GetComponent<NetworkView>();
  if (RoleOf(world()) == NetRole::Alone || !v || !v->ViewID()) {
    world().Destroy(gameObject());
    return;
  }
  // The owner's call removes the networked bean; the other clients leave their copies alone here.
  if (v->IsMine()) world().Local<RelayClient>().Destroy(gameObject());
}

}  // namespace hw
