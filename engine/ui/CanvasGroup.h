#pragma once
#include "engine/core/Component.h"

namespace hw {

/// Fades and locks a whole branch of interface at once.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;           ///< Multiplies the alpha of everything below. [Limit: 0..1]
  bool interactable = true;     ///< Controls below take no input when off.
  bool blocksRaycasts = true;   ///< When off, pointers pass through everything below.
  bool ignoreParentGroups = false;
};

}  // namespace hw
