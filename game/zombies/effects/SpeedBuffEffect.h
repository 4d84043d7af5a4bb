#pragma once
// The hurry of a flag bearer's aura on one zombie: the flag factor it hands
// to the zombie's speed and the hurried look.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace hw {

class Animator;
class GameObject;
class ShambletZombie;

class SpeedBuffEffect : public Component {
 public:
  float currentSpeedFlagBuffPercent = 1.0f;
  Ref<ShambletZombie> shambletZombie;
  Ref<GameObject> buffEffectObj;
  Ref<Animator> buffEffectAnimator;  ///< Bool "IsEffect".
  bool isHaveBuff = false;

  void Awake() override;

  void EnterFlagRadius(const Object* source, float speedMultiplier);
  void ExitFlagRadius(const Object* source);
  void CheckEffects();
  /// The look, then the zombie's flag factor and speed.
  void Recalculate();
};

}  // namespace hw
