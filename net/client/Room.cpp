/*
 * Holds the local copy of a room's state. Property writes by the game go through the client, while
 * the Merge, Add and Remove methods change only this copy.
 */
#include "net/client/Room.h"

#include "net/client/RelayClient.h"

namespace hw {

Room::Room(RelayClient* client, std::string name, const RoomOptions& options)
    : client_(client), name_(std::move(name)), maxPlayers_(options.MaxPlayers), isOpen_(options.IsOpen),
      isVisible_(options.IsVisible), playerTtl_(options.PlayerTtl), emptyRoomTtl_(options.EmptyRoomTtl),
      properties_(options.CustomRoomProperties), lobbyProperties_(options.CustomRoomPropertiesForLobby) {}

// Inactive players stay in players_ but are not counted, so this can be less than
// Players().size().
int Room::PlayerCount() const {
  int n = 0;
  for (const auto& [actor, p] : players_) n += p->IsInactive() ? 0 : 1;
  return n;
}

Player* Room::GetPlayer(int actorNumber) const {
  auto it = players_.find(actorNumber);
  return it == players_.end() ? nullptr : it->second.get();
}

bool Room::SetCustomProperties(const Properties& changed) { return client_->SetRoomProperties(changed); }
bool Room::SetMasterOnlyProperties(const Properties& changed) { return client_->SetRoomProperties(changed, true); }

void Room::MergeProperties(const Properties& changed) { net::MergeProperties(properties_, changed); }

// Replaces any player under the same number. A later change of actor number does not move the
// entry.
void Room::AddPlayer(std::shared_ptr<Player> p) { players_[p->ActorNumber()] = std::move(p); }

void Room::RemovePlayer(int actorNumber) { players_.erase(actorNumber); }

}  // namespace hw
