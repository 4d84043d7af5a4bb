#pragma once
// Debris of a blast: every listed body is flung in a random direction once,
// as soon as the debris is made.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace hw {

class Rigidbody;

class RandomImpulse : public Component {
 public:
  std::vector<Ref<Rigidbody>> rigidbodies;
  float forceMultiplier = 3.0f;

  void Start() override;
};

}  // namespace hw
