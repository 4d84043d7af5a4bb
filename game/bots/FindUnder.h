#pragma once
// A bot finds the controls it presses the way a person finds them on screen:
// by what they are called, anywhere under the hero, shown or not yet.
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace hw {

/// The first object named `name` at or below `root`, inactive ones included; empty if none.
inline Ref<GameObject> FindUnder(GameObject& root, const char* name) {
  for (Transform* t : root.GetComponentsInChildren<Transform>(true)) {
    if (t->gameObject()->name() == name) return t->gameObject();
  }
  return {};
}

}  // namespace hw
