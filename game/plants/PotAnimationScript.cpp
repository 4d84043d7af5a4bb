/*
 * Starts the pot's spawn animation, then unparents the effect so that destroying the pot leaves it
 * its 1.5 seconds.
 */
#include "game/plants/PotAnimationScript.h"

#include "engine/core/World.h"
#include "game/common/Presentation.h"

namespace hw {

void PotAnimationScript::PotAnim() {
  SetAnimatorBool(potAnimator, "Spawn", true);
  if (!effectTransform) return;
  effectTransform->SetParent(nullptr, true);
  effectTransform->gameObject()->SetActive(true);
  world().Destroy(effectTransform->gameObject(), kEffectSeconds);
}

}  // namespace hw
