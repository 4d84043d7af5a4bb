#include "game/common/DamageRequest.h"

#include <string>

#include "game/common/NetRole.h"
#include "game/common/RewardEvents.h"
#include "net/client/Player.h"
#include "net/protocol/ViewIds.h"

namespace hw {

bool AcceptDamageDealer(World& world, const NetworkMessageInfo& info, int damageDealerID, const char* name) {
  if (!info.Sender || info.Sender->IsLocal() || SentByMaster(info)) return true;
  if (damageDealerID == kNoDamageDealer || net::IsInActorBlock(damageDealerID, info.Sender->ActorNumber())) return true;
  world.log().Warning(std::string(name) + " refused: player " + std::to_string(info.Sender->ActorNumber()) +
                      " names view " + std::to_string(damageDealerID) + " as the dealer, which is not its own");
  return false;
}

}  // namespace hw
