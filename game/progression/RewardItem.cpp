/*
 * Takes one reward row from showing to removal: Start plays the entrance and starts the wait,
 * AnimText begins the hiding, and the animation event registered in Awake leads to DestroyMe.
 */
#include "game/progression/RewardItem.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/progression/CoinsRewardNoti.h"

namespace hw {

void RewardItem::Awake() { RegisterAnimationEvent("DestroyMe", [this] { DestroyMe(); }); }

void RewardItem::Start() {
  if (animator) animator->SetBool("Start", true);
  StartCoroutine(TimeToHide());
}

void RewardItem::Setup(const std::string& fullText) {
  if (rewardText) rewardText->SetText(fullText);
}

Routine RewardItem::TimeToHide() {
  co_await WaitForSeconds(kShowSeconds);
  AnimText();
}

void RewardItem::AnimText() {
  // The timer and an outside caller can both get here, so a second call does nothing.
  if (hiding_) return;
  hiding_ = true;
  // Without its animation nothing would ever close the row.
  if (!animator) {
    DestroyMe();
    return;
  }
  animator->SetBool("Hide", true);
}

void RewardItem::DestroyMe() {
  if (stack) stack->RemoveFromList(this);
  world().Destroy(gameObject());
}

}  // namespace hw
