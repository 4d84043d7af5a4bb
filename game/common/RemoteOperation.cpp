#include "game/common/RemoteOperation.h"

#include "net/client/Player.h"

namespace hw {

namespace {

// The room drops a leaver's cached calls with its objects, so an owner's call
// never legitimately arrives without its sender.
bool SentByOwner(const NetworkView* view, const NetworkMessageInfo& info) {
  if (!view || view->IsRoomView()) return SentByMaster(info);
  return info.Sender != nullptr && info.Sender->ActorNumber() == view->OwnerActorNr();
}

}  // namespace

bool AcceptRemoteSender(World& world, RemoteSender from, const NetworkView* view, const NetworkMessageInfo& info,
                        const char* name) {
  switch (from) {
    case RemoteSender::Anyone:
      return true;
    case RemoteSender::Master:
      return AcceptOnlyFromMaster(world, info, name);
    case RemoteSender::Owner:
      if (SentByOwner(view, info)) return true;
      world.log().Warning(std::string(name) + " refused: not sent by the owner of view " +
                          std::to_string(view ? view->ViewID() : 0) + " (sent by " +
                          (info.Sender ? "player " + std::to_string(info.Sender->ActorNumber()) : "nobody") + ")");
      return false;
  }
  return false;
}

}  // namespace hw
