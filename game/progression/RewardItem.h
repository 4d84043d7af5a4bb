#pragma once
// One row of the coin notice stack: shown with the animator's "Start", hidden
// with "Hide" 4 s later (or at once when pushed out), removed by the hide
// animation's closing event DestroyMe.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace hw {

class Animator;
class CoinsRewardNoti;
class Text;

class RewardItem : public Component {
 public:
  static constexpr float kShowSeconds = 4.0f;

  Ref<Text> rewardText;
  Ref<Animator> animator;   ///< Bools "Start" and "Hide"; the hide clip ends with the event DestroyMe.
  Ref<CoinsRewardNoti> stack;  ///< The stack that shows it, told when the row goes.

  void Setup(const std::string& fullText);
  void AnimText();
  void DestroyMe();
  Routine TimeToHide();

  void Awake() override;
  void Start() override;
  bool hiding() const { return hiding_; }

 private:
  bool hiding_ = false;
};

}  // namespace hw
