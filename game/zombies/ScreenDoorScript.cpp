/*
 * Lets a zombie's shield absorb damage, change its look and break once. TakeDamage lowers the
 * health, picks the stage and, at zero or below, calls DieArmourAndNewsPaper, which announces a
 * lost newspaper and then breaks the shield through BreakLocally. Once isBroken_ is set these
 * three return at once, so neither the announcement nor the particles repeat.
 */
#include "game/zombies/ScreenDoorScript.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "game/common/NetRole.h"
#include "game/zombies/ZombieHealth.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

// The first threshold that is met decides; an hp that meets none keeps the current stage.
int ArmourStageFor(float hp, const std::array<float, 3>& thresholds, int current) {
  if (hp >= thresholds[0]) return 0;
  if (hp >= thresholds[1]) return 1;
  if (hp > thresholds[2]) return 2;
  return current;
}

void ScreenDoorScript::Start() {
  maxArmourHP = currentArmourHP = armourStatsHP[2];
  ShowStage(0);
}

void ScreenDoorScript::ShowStage(int stage) {
  stage_ = stage;
  for (size_t i = 0; i < armourStats.size(); ++i) {
    if (armourStats[i]) armourStats[i]->SetActive(static_cast<int>(i) == stage);
  }
}

void ScreenDoorScript::TakeDamage(float damage) {
  // A NaN would stay in the health for good, and a negative amount would heal.
  if (isBroken_ || !std::isfinite(damage) || damage < 0.0f) return;
  if (currentArmourHP > 0.0f) currentArmourHP -= damage;
  ShowStage(ArmourStageFor(currentArmourHP, armourStatsHP, stage_));
  if (currentArmourHP <= 0.0f) DieArmourAndNewsPaper();
}

void ScreenDoorScript::DieArmourAndNewsPaper() {
  if (isBroken_) return;
  if (isNewspaper) {
    const RelayClient* relay = world().TryLocal<RelayClient>();
    NetworkView* zombieView = GetComponentInParent<NetworkView>();
    // Only an online room has others to tell. The send comes before BreakLocally, which destroys
    // this object.
    if (relay && relay->InRoom() && !relay->OfflineMode() && zombieView) {
      ZombieHealth::NewsPaperLostOp::Send(*zombieView);
    }
  }
  BreakLocally();
}

void ScreenDoorScript::BreakLocally() {
  // Several hits in one frame, or another client's announcement, may all ask:
  // the shield breaks once.
  if (isBroken_) return;
  isBroken_ = true;
  if (animator && standartZombieAnimator) animator->SetRuntimeAnimatorController(standartZombieAnimator);
  if (!destroyArmourParticles.empty() && world().HasTemplate(destroyArmourParticles)) {
    world().Instantiate(destroyArmourParticles, transform()->position(), transform()->rotation());
  }
  world().Destroy(gameObject());
}

}  // namespace hw
