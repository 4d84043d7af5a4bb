#include "game/online/BlackAnimationController.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"

namespace hw {

void BlackAnimationController::Start() { blackAimator = GetComponent<Animator>(); }

void BlackAnimationController::Black() { SetBlack(true); }

void BlackAnimationController::UnBlack() { SetBlack(false); }

void BlackAnimationController::FullFade(float time) { StartCoroutine(FullFadeRoutine(time)); }

Routine BlackAnimationController::FullFadeRoutine(float time) {
  SetBlack(true);
  co_await WaitForSeconds(time);
  SetBlack(false);
}

void BlackAnimationController::SetBlack(bool on) {
  // Called before Start (a button pressed in the first frame) it still finds its animator.
  if (!blackAimator) blackAimator = GetComponent<Animator>();
  if (blackAimator) blackAimator->SetBool(kIsBlack, on);
}

}  // namespace hw
