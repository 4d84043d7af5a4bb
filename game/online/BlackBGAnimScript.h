#pragma once
// A black backdrop that fades in ("FadeIn") whenever it is shown, and with
// needDestroy removes itself four seconds after it started.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace hw {

class Animator;

class BlackBGAnimScript : public Component {
 public:
  static constexpr float kDestroyDelay = 4.0f;

  Ref<Animator> animator;
  bool needDestroy = false;

  void Start() override;
  void OnEnable() override;

 private:
  void FadeIn();
};

}  // namespace hw
