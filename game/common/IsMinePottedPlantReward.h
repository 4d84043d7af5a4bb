#pragma once
// Who is credited for the deeds of a unit: carried by potted plants, placed
// walls, bombs and the zombies that players summon into pots. A unit placed by
// a player (`isMyNPC`) pays no kill reward of its own and hits under the
// placer's dealer id.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/common/RewardEvents.h"

namespace hw {

class NetworkView;

class IsMinePottedPlantReward : public Component {
 public:
  Ref<NetworkView> damageDealer;      ///< Optional: the view credited in a room.
  int idDealer = kNoDamageDealer;     ///< Dealer id credited for this unit's deeds.
  bool isMyNPC = false;               ///< Placed or summoned by a player.

  void Start() override;
};

}  // namespace hw
