#pragma once
// The pot's planting animation; its effect is detached so that it outlives
// the pot that goes right after.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace hw {

class Animator;
class Transform;

class PotAnimationScript : public Component {
 public:
  static constexpr float kEffectSeconds = 1.5f;
  Ref<Animator> potAnimator;      ///< Bool "Spawn"; optional.
  Ref<Transform> effectTransform;

  void PotAnim();
};

}  // namespace hw
