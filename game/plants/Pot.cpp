/*
 * Polls a sphere around the pot each frame and raises an event only when the answer changes.
 */
#include "game/plants/Pot.h"

#include "engine/core/World.h"
#include "engine/physics/Physics.h"

namespace hw {

void Pot::Update() {
  const bool inRange = Physics::CheckSphere(world(), transform()->position(), interactionRadius, playerLayer);
  if (inRange == playerInRange) return;
  playerInRange = inRange;
  if (inRange) onPlayerEnter.Invoke();
  else onPlayerExit.Invoke();
}

void Pot::Plant(const std::string& templateName) {
  // An occupied pot or an unknown template ends the call silently, without raising onPlantPlanted.
  if (IsOccupied() || !world().HasTemplate(templateName)) return;
  currentPlant = world().Instantiate(templateName, transform()->position(), transform()->rotation());
  onPlantPlanted.Invoke();
}

}  // namespace hw
