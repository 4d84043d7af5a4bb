/*
 * Works out a player's master status from the client's current room and passes property writes on
 * to the client.
 */
#include "net/client/Player.h"

#include "net/client/RelayClient.h"

namespace hw {

Player::Player(RelayClient* client, int actorNumber, std::string nickName, std::string userId, bool isLocal)
    : client_(client), actorNumber_(actorNumber), nickName_(std::move(nickName)), userId_(std::move(userId)),
      isLocal_(isLocal) {}

bool Player::IsMasterClient() const {
  // Without a room this is false even in offline mode, where RelayClient::IsMasterClient() is
  // true.
  const Room* room = client_->CurrentRoom();
  return room && client_->InRoom() && room->MasterClientId() == actorNumber_;
}

bool Player::SetCustomProperties(const Properties& changed) { return client_->SetPlayerProperties(*this, changed); }
bool Player::SetMasterOnlyProperties(const Properties& changed) { return client_->SetPlayerProperties(*this, changed, true); }

void Player::MergeProperties(const Properties& changed) { net::MergeProperties(properties_, changed); }

}  // namespace hw
