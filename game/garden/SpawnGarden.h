#pragma once
// Starts the match when the garden appears, on every client: the wave
// director's objects and the garden's health display come on, and the
// candidate points go away for good.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace hw {

class SpawnGarden : public Component {
 public:
  bool isSpawnedGarden = false;
  Ref<GameObject> particleSystem;  ///< The planting effect, removed 1.5 s after the garden appears.

  void Awake() override;
};

}  // namespace hw
