#pragma once
// The scene's death screen: when the player's own hero dies it switches on the
// objects of the current mode (a death panel that leads back to a new hero).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace hw {

class GameObject;

class DieManager : public Component {
 public:
  enum class State { Hedgewatch = 0, Rootbrawl = 1 };

  State currentState = State::Hedgewatch;
  std::vector<Ref<GameObject>> hedgewatchForEnable;
  std::vector<Ref<GameObject>> rootbrawlForEnable;

  void Die();
};

}  // namespace hw
