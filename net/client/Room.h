#pragma once
// The room this client is in: its settings, properties and players.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/client/Player.h"
#include "net/client/RelayTypes.h"

namespace hw {

class Room {
 public:
  Room(RelayClient* client, std::string name, const RoomOptions& options);

  const std::string& Name() const { return name_; }
  int PlayerCount() const;  ///< Active players.
  int MaxPlayers() const { return maxPlayers_; }
  bool IsOpen() const { return isOpen_; }
  bool IsVisible() const { return isVisible_; }
  int PlayerTtl() const { return playerTtl_; }
  int EmptyRoomTtl() const { return emptyRoomTtl_; }
  int MasterClientId() const { return masterClientId_; }
  const Properties& CustomProperties() const { return properties_; }
  const std::vector<std::string>& PropertiesListedInLobby() const { return lobbyProperties_; }
  /// Every player of the room by actor number, inactive ones included.
  const std::map<int, std::shared_ptr<Player>>& Players() const { return players_; }
  Player* GetPlayer(int actorNumber) const;

  /// Merges `changed` into the room's properties for everybody; a null value removes the key.
  bool SetCustomProperties(const Properties& changed);
  /// The master's write of keys that are its alone from now on: the relay
  /// refuses them from every other client (for a new master too, once it is master).
  bool SetMasterOnlyProperties(const Properties& changed);

  // ---- Kept up to date by the client ----
  void SetMasterClientId(int actor) { masterClientId_ = actor; }
  void SetOpenVisible(bool open, bool visible) { isOpen_ = open; isVisible_ = visible; }
  void SetTtls(int playerTtl, int emptyRoomTtl) { playerTtl_ = playerTtl; emptyRoomTtl_ = emptyRoomTtl; }
  void SetMaxPlayers(int n) { maxPlayers_ = n; }
  void SetLobbyProperties(std::vector<std::string> keys) { lobbyProperties_ = std::move(keys); }
  void MergeProperties(const Properties& changed);
  void ReplaceProperties(Properties all) { properties_ = std::move(all); }
  void AddPlayer(std::shared_ptr<Player> p);
  void RemovePlayer(int actorNumber);

 private:
  RelayClient* client_;
  std::string name_;
  int maxPlayers_;
  bool isOpen_;
  bool isVisible_;
  int playerTtl_;
  int emptyRoomTtl_;
  int masterClientId_ = 0;
  Properties properties_;
  std::vector<std::string> lobbyProperties_;
  std::map<int, std::shared_ptr<Player>> players_;
};

}  // namespace hw
