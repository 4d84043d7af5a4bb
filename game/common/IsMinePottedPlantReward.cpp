/*
 * Fixes the credited dealer id at Start: none when alone, otherwise the linked view's id,
 * unchanged without a link.
 */
#include "game/common/IsMinePottedPlantReward.h"

#include "engine/core/World.h"
#include "game/common/NetRole.h"
#include "net/views/NetworkView.h"

namespace hw {

void IsMinePottedPlantReward::Start() {
  if (RoleOf(world()) == NetRole::Alone) idDealer = kNoDamageDealer;
  else if (damageDealer) idDealer = damageDealer->ViewID();
}

}  // namespace hw
