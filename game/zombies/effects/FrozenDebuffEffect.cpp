/*
 * Adds up chill and turns it into a speed factor, a tint and a timed freeze.
 * TakeFrozenBuff_Offline raises the chill and calls Frozen at the maximum; that leads to
 * FreezeRoutine, which stops the agent, sets the ice block, waits and ends in UnFreeze. Update
 * wears the chill down, also during a freeze, and writes the results to the zombie every frame.
 */
#include "game/zombies/effects/FrozenDebuffEffect.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/fx/LookEffect.h"
#include "engine/math/Mathf.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/common/NetRole.h"
#include "game/common/ViewIdOf.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/ShambletZombie.h"
#include "game/zombies/effects/StatusLook.h"
#include "net/views/NetworkView.h"

namespace hw {

float FrozenDebuffEffect::SpeedFactorFor(float chill, float maxChill) {
  // A maximum of zero or less gives full speed and keeps the division below from meeting zero.
  if (maxChill <= 0.0f) return 1.0f;
  // Falls in a straight line, then stays level: 45 of 100 is half of the 90 % share, giving 1 -
  // 0.6 * 0.5 = 0.7; from 90 on it is 0.4.
  return 1.0f - (1.0f - kSlowestFactor) * Mathf::Clamp01((chill / maxChill) / kFullSlowShare);
}

void FrozenDebuffEffect::Awake() {
  if (!shambletZombie) shambletZombie = GetComponent<ShambletZombie>();
  if (!agent) agent = GetComponent<NavMeshAgent>();
  if (!look) look = GetComponent<LookEffect>();
  RemoteOperations::ReceiveAll(GetComponent<NetworkView>(), this);
}

void FrozenDebuffEffect::TakeFrozenBuff(float buffProcent) {
  TakeFrozenBuffOp::RunFromMaster(world(), GetComponent<NetworkView>(), [&] { TakeFrozenBuff_Offline(buffProcent); },
                                  buffProcent);
}

void FrozenDebuffEffect::TakeFrozenBuff_RPC(float buffProcent) { TakeFrozenBuff_Offline(buffProcent); }

void FrozenDebuffEffect::TakeFrozenBuff_Offline(float buffProcent) {
  if (!IsUsableEffectAmount(buffProcent)) {
    log().Warning("TakeFrozenBuff refused: the chill must be a finite number >= 0");
    return;
  }
  // The last hit is added whole, so 95 plus 10 stands at 105. Three seconds into a freeze from 100
  // the chill is 97, and a hit of 5 makes 102 and freezes again.
  if (currentBuffProcent < static_cast<float>(maxBuffProcent)) currentBuffProcent += buffProcent;
  world().Local<MatchTrace>().Record("effect", {{"view", ViewIdOf(gameObject())}, {"effect", "chill"}, {"value", currentBuffProcent}});
  if (currentBuffProcent >= static_cast<float>(maxBuffProcent)) Frozen();
}

void FrozenDebuffEffect::Frozen() {
  FrozenOp::RunFromMaster(world(), GetComponent<NetworkView>(), [&] { Frozen_Offline(); });
}

void FrozenDebuffEffect::Frozen_RPC() { Frozen_Offline(); }

void FrozenDebuffEffect::Frozen_Offline() {
  // A freeze while frozen solid starts the 7 s again on the same block of
  // ice: two overlapping freezes each making a block left the first one
  // behind when the first thaw removed only the second.
  if (freeze_) StopCoroutine(freeze_);
  // The stopped routine never gets to its UnFreeze, so the zombie stays held until the new wait is
  // over.
  freeze_ = StartCoroutine(FreezeRoutine());
}

void FrozenDebuffEffect::Update() {
  if (currentBuffProcent > 0.0f) {
    // Held at 0: a chill worn below nothing would make the next freeze need more than the maximum.
    currentBuffProcent = std::max(0.0f, currentBuffProcent - world().time().deltaTime);
    freezeSpeedModifer = SpeedFactorFor(currentBuffProcent, static_cast<float>(maxBuffProcent));
  }
  ShowChill(look.get(), maxBuffProcent > 0 ? currentBuffProcent / static_cast<float>(maxBuffProcent) : 0.0f, isFullyFrozen);
  SetSpeed();
}

void FrozenDebuffEffect::SetSpeed() {
  if (_currentState != State::Shamblet || !shambletZombie) return;
  shambletZombie->frozenMultipiller = freezeSpeedModifer;
  shambletZombie->isCanMoveFromFrozen = !isFullyFrozen;
}

Routine FrozenDebuffEffect::FreezeRoutine() {
  if (agent && agent->isActiveAndEnabled() && agent->isOnNavMesh()) agent->isStopped = true;
  isFullyFrozen = true;
  // Reuses the block left standing by a restarted freeze. With no template name, or one the world
  // lacks, the zombie freezes without ice.
  if (!currentIceObj && !iceObj.empty() && world().HasTemplate(iceObj)) {
    currentIceObj = world().Instantiate(iceObj, transform());
    if (currentIceObj) {
      currentIceObj->transform()->SetLocalPosition(Vector3::zero());
      currentIceObj->transform()->SetLocalRotation(Quaternion::identity());
    }
  }
  world().Local<MatchTrace>().Record("effect", {{"view", ViewIdOf(gameObject())}, {"effect", "freeze"}, {"value", kFreezeSeconds}});
  co_await WaitForSeconds(kFreezeSeconds);
  // Cleared once the wait is over, so a later freeze does not try to stop a routine that has run
  // out.
  freeze_ = {};
  UnFreeze();
}

void FrozenDebuffEffect::UnFreeze() {
  currentBuffProcent = 0.0f;
  if (agent && agent->isActiveAndEnabled() && agent->isOnNavMesh()) agent->isStopped = false;
  isFullyFrozen = false;
  if (currentIceObj) world().Destroy(currentIceObj.get());
  currentIceObj.reset();
}

}  // namespace hw
