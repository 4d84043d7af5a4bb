/*
 * Checks the animator's layer 0 state once at start and again in each LateUpdate, and switches a
 * part only when its active flag differs from what the state asks for.
 */
#include "content/common/StateShownParts.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

namespace hw {

void StateShownParts::Start() { Show(); }
void StateShownParts::LateUpdate() { Show(); }

void StateShownParts::Show() {
  if (!animator) return;
  const std::string state = animator->GetCurrentAnimatorStateInfo(0).name;
  const bool shown = std::find(hiddenStates.begin(), hiddenStates.end(), state) == hiddenStates.end();
  for (const Ref<GameObject>& part : parts) {
    if (part && part->activeSelf() != shown) part->SetActive(shown);
  }
}

}  // namespace hw
