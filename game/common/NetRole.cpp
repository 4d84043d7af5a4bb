/*
 * Reads the client's role from the relay client on each call and tests whether a remote call came
 * from the master.
 */
#include "game/common/NetRole.h"

#include <string>

#include "engine/core/World.h"
#include "net/client/NetworkMessageInfo.h"
#include "net/client/Player.h"
#include "net/client/RelayClient.h"

namespace hw {

NetRole RoleOf(World& world) {
  const RelayClient* client = world.TryLocal<RelayClient>();
  // A world with no relay client counts as alone, exactly like one outside a room.
  if (!client || !client->InRoom()) return NetRole::Alone;
  return client->IsMasterClient() ? NetRole::Master : NetRole::Other;
}

bool SentByMaster(const NetworkMessageInfo& info) {
  return info.Sender == nullptr || info.Sender->IsMasterClient();
}

bool AcceptOnlyFromMaster(World& world, const NetworkMessageInfo& info, const char* method) {
  if (SentByMaster(info)) return true;
  // Sender cannot be null here, since SentByMaster accepts a call without one.
  world.log().Warning(std::string(method) + " refused: sent by player " + std::to_string(info.Sender->ActorNumber()) +
                      ", who is not the master client");
  return false;
}

}  // namespace hw
