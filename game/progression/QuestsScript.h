#pragma once
// The quest's progress bar: each frame the fill shows currentScore over
// questNeedScore.
#include "engine/core/Component.h"

namespace hw {

class Image;

class QuestsScript : public Component {
 public:
  Ref<Image> fillAmountBar;
  float questNeedScore = 1.0f;
  float questProgressFloat = 0.0f;
  float currentScore = 0.0f;

  void Start() override;
  void Update() override;
  void AddScore();
};

}  // namespace hw
