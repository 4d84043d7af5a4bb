/*
 * Passes a flag factor on to one zombie and shows the hurried look. The caller stores
 * currentSpeedFlagBuffPercent first; Recalculate then copies it to the ShambletZombie and calls
 * its SetSpeed.
 */
#include "game/zombies/effects/SpeedBuffEffect.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "game/zombies/ShambletZombie.h"

namespace hw {

void SpeedBuffEffect::Awake() {
  if (!shambletZombie) shambletZombie = GetComponent<ShambletZombie>();
  CheckEffects();
}

void SpeedBuffEffect::CheckEffects() {
  if (buffEffectObj) buffEffectObj->SetActive(isHaveBuff);
  if (buffEffectAnimator) buffEffectAnimator->SetBool("IsEffect", isHaveBuff);
}

void SpeedBuffEffect::Recalculate() {
  CheckEffects();
  if (!shambletZombie) return;
  shambletZombie->flagMultipiller = currentSpeedFlagBuffPercent;
  shambletZombie->SetSpeed();
}

void SpeedBuffEffect::EnterFlagRadius(const Object* /*source*/, float /*speedMultiplier*/) {
  // The factor itself is the one the bearer already stored.
  isHaveBuff = true;
  CheckEffects();
  Recalculate();
}

void SpeedBuffEffect::ExitFlagRadius(const Object* /*source*/) {
  isHaveBuff = false;
  // Sends on the stored factor, so the caller must have put it back to 1 beforehand.
  Recalculate();
}

}  // namespace hw
