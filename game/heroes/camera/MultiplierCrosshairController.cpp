/*
 * Eases the spread each frame towards a target built from the movement flags and a fading shot
 * penalty, then sets each part that far out.
 */
#include "game/heroes/camera/MultiplierCrosshairController.h"

#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"

namespace hw {

void MultiplierCrosshairController::Awake() {
  if (!centerPoint) centerPoint = GetComponent<RectTransform>();
  currentSize_ = baseSize;
}

void MultiplierCrosshairController::Update() {
  const float dt = world().time().deltaTime;
  const float m = (isAiming ? aimMultiplier : 1.0f) * (isRunning ? runMultiplier * runIndex : 1.0f) *
                  (isJumping ? jumpMultiplier : 1.0f);
  // With the defaults, jumping while running at runIndex 1 gives 25 * 1.4 * 2 = 70.
  const float target = baseSize * m + externalPenalty;
  if (externalPenalty > 0.0f) externalPenalty = Mathf::MoveTowards(externalPenalty, 0.0f, dt * lerpSpeed * 10.0f);
  // The clamp stops overshoot: a 0.1 s frame at speed 12 gives 1.2, read as 1.
  currentSize_ = Mathf::Lerp(currentSize_, target, Mathf::Clamp01(dt * lerpSpeed));
  for (const CrosshairElement& e : crosshairParts) {
    if (e.part) e.part->anchoredPosition = e.direction.normalized() * currentSize_;
  }
}

}  // namespace hw
