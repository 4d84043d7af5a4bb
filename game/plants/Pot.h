#pragma once
// A pot's own helper: it tells when a collider of `playerLayer` comes within
// `interactionRadius` and goes again, and can plant a template into itself
// locally. The planting system of the heroes does not use it.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace hw {

class GameObject;

class Pot : public Component {
 public:
  float interactionRadius = 2.0f;
  unsigned playerLayer = 0;
  Event<> onPlayerEnter;
  Event<> onPlayerExit;
  Event<> onPlantPlanted;
  bool playerInRange = false;
  Ref<GameObject> currentPlant;

  bool IsOccupied() const { return static_cast<bool>(currentPlant); }
  void Update() override;
  void Plant(const std::string& templateName);
};

}  // namespace hw
