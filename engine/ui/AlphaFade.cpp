/*
 * Moves a CanvasGroup's alpha linearly between two values, restarting on enable and adding the
 * group when the object has none.
 */
#include "engine/ui/AlphaFade.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"

namespace hw {

void AlphaFade::OnEnable() {
  elapsed_ = 0.0f;
  Apply();
}

void AlphaFade::Update() {
  // Once finished, alpha is no longer written, so other code may then change it.
  if (elapsed_ >= duration) return;
  elapsed_ = std::min(duration, elapsed_ + world().time().deltaTime);
  Apply();
}

void AlphaFade::Apply() {
  auto* group = GetComponent<CanvasGroup>();
  if (!group) group = gameObject()->AddComponent<CanvasGroup>();
  const float t = duration > 0.0f ? std::clamp(elapsed_ / duration, 0.0f, 1.0f) : 1.0f;
  group->alpha = from + (to - from) * t;
}

}  // namespace hw
