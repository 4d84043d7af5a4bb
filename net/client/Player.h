#pragma once
// A player of the current room as this client sees it, or the local player
// before any room is joined.
#include <string>

#include "net/client/NetValue.h"

namespace hw {

class RelayClient;

class Player {
 public:
  Player(RelayClient* client, int actorNumber, std::string nickName, std::string userId, bool isLocal);

  /// The player's number in its room; -1 outside a room.
  int ActorNumber() const { return actorNumber_; }
  const std::string& NickName() const { return nickName_; }
  const std::string& UserId() const { return userId_; }
  bool IsLocal() const { return isLocal_; }
  bool IsMasterClient() const;
  /// Left the room but may still rejoin within the room's player time-to-live.
  bool IsInactive() const { return isInactive_; }
  const Properties& CustomProperties() const { return properties_; }

  /// Merges `changed` into this player's properties for everybody in the room; a
  /// null value removes the key. Outside a room only the local player's own copy
  /// changes, and it is sent when a room is joined.
  bool SetCustomProperties(const Properties& changed);
  /// The master's write of keys of this player that are the master's alone
  /// from now on: the relay refuses the player's own writes of them.
  bool SetMasterOnlyProperties(const Properties& changed);

  // ---- Kept up to date by the client ----
  void SetActorNumber(int n) { actorNumber_ = n; }
  void SetNickNameLocal(std::string n) { nickName_ = std::move(n); }
  void SetUserIdLocal(std::string id) { userId_ = std::move(id); }
  void SetInactive(bool on) { isInactive_ = on; }
  /// Merges without sending; null values remove keys.
  void MergeProperties(const Properties& changed);
  void ReplaceProperties(Properties all) { properties_ = std::move(all); }

 private:
  RelayClient* client_;
  int actorNumber_;
  std::string nickName_;
  std::string userId_;
  bool isLocal_;
  bool isInactive_ = false;
  Properties properties_;
};

}  // namespace hw
