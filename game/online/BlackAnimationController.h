#pragma once
// A black overlay driven by its animator's flag "IsBlack": Black() darkens the
// screen, UnBlack() clears it, FullFade(time) darkens it for `time` seconds.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace hw {

class Animator;

class BlackAnimationController : public Component {
 public:
  static constexpr const char* kIsBlack = "IsBlack";

  /// The animator on the same object, found when the component starts.
  Ref<Animator> blackAimator;

  void Start() override;
  void Black();
  void UnBlack();
  void FullFade(float time);

 private:
  Routine FullFadeRoutine(float time);
  void SetBlack(bool on);
};

}  // namespace hw
