#pragma once
// The crosshair that spreads with running (in proportion to the stick or key
// input), jumping and each shot, and closes while aiming.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace hw {

class RectTransform;

struct CrosshairElement {
  Ref<RectTransform> part;
  Vector2 direction;  ///< The way this part moves out; zero keeps it at the centre.
};

class MultiplierCrosshairController : public Component {
 public:
  Ref<RectTransform> centerPoint;  ///< Its own rectangle when empty.
  std::vector<CrosshairElement> crosshairParts;
  float baseSize = 25.0f;
  float lerpSpeed = 12.0f;      ///< [Limit: >= 0]
  float runMultiplier = 1.4f;
  float jumpMultiplier = 2.0f;
  float aimMultiplier = 0.5f;

  // ---- Written by the movement and the weapon ----
  float runIndex = 1.0f;  ///< The raw input length; above 1 on a keyboard diagonal.
  bool isRunning = false;
  bool isJumping = false;
  bool isAiming = false;

  void Awake() override;
  void Update() override;

  /// A shot's kick; it wears off at `lerpSpeed` x 10 a second.
  void AddShootingPenalty(float penaltyAmount) { externalPenalty += penaltyAmount; }

  float currentSize() const { return currentSize_; }
  float shootingPenalty() const { return externalPenalty; }

 private:
  float currentSize_ = 25.0f;
  float externalPenalty = 0.0f;
};

}  // namespace hw
