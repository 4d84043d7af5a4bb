#pragma once
// Fades its object's CanvasGroup from `from` to `to` over `duration` seconds
// of game time each time the object is shown: a black overlay that darkens
// the screen before a scene change, or a screen that comes up out of black.
#include "engine/core/Component.h"

namespace hw {

class CanvasGroup;

class AlphaFade : public Component {
 public:
  float from = 0.0f;
  float to = 1.0f;
  float duration = 1.0f;  ///< [Limit: >= 0] 0 jumps to `to`.

  void OnEnable() override;
  void Update() override;

  float progress() const { return duration > 0.0f ? elapsed_ / duration : 1.0f; }

 private:
  void Apply();
  float elapsed_ = 0.0f;
};

}  // namespace hw
