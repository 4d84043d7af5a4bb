/*
 * Copies the seed counts out, so changing the returned list leaves the inventory alone.
 */
#include "game/plants/PlantingTally.h"

#include "engine/core/World.h"
#include "game/accounts/PlantData.h"

namespace hw {

std::vector<int> SeedsLeft(const World& world) {
  const PlantData* d = PlantData::Instance(world);
  return d ? d->plantCounts : std::vector<int>{};
}

}  // namespace hw
