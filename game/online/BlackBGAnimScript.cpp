#include "game/online/BlackBGAnimScript.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"

namespace hw {

void BlackBGAnimScript::Start() {
  FadeIn();
  if (needDestroy) world().Destroy(gameObject(), kDestroyDelay);
}

void BlackBGAnimScript::OnEnable() {
  // The first enable comes before Start, which fires the trigger itself.
  if (started()) FadeIn();
}

void BlackBGAnimScript::FadeIn() {
  if (animator) animator->SetTrigger("FadeIn");
}

}  // namespace hw
