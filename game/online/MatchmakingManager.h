#pragma once
// Online play by map: finds an open room of the relay for the chosen map (or
// any map), or creates one, and has the room's master load the map for
// everybody in it (the others follow the synchronised level load).
//
// A cancel withdraws nothing that was already sent: a join that lands after
// the cancel is left again at once and a failed random join after it creates
// no room, so the player ends in no room, as the interface shows.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "net/client/RelayCallbacks.h"

namespace hw {

class Text;
class Dropdown;
class RelayClient;

class MatchmakingManager : public Component, public RelayCallbacks {
 public:
  static constexpr const char* kAnyMap = "Any";
  /// Room property naming the room's map, which is also the map's scene.
  static constexpr const char* kMapKey = "map";

  std::uint8_t maxPlayers = 4;
  /// Each name is also the name of the map's scene.
  std::vector<std::string> availableMaps = {"Garden", "VorgashEstate", "BulwixHills"};
  Ref<Text> statusText;
  /// Entry 0 is any map, entry i is availableMaps[i - 1].
  Ref<Dropdown> mapDropdown;
  Ref<GameObject> startButton;
  Ref<GameObject> cancelButton;
  std::string selectedMapName = kAnyMap;

  void Start() override;

  /// Start button: does nothing unless the relay connection is ready.
  void StartMatchmaking();
  /// Cancel button: leaves a room it is in and shows the start button again.
  void CancelMatchmaking();
  /// Fills the drop-down with "Any" and the maps, in that order.
  void FillDropdown();

  /// Searching for or entering a room: the cancel button is the one shown.
  bool searching() const { return searching_; }

  void OnJoinedRoom() override;
  void OnJoinRandomFailed(short returnCode, const std::string& message) override;

 private:
  RelayClient& relay() const;
  std::string MapFromDropdown();
  void JoinMatch();
  void CreateMatch();
  void LoadRoomMap();
  void ShowStatus(const std::string& text);
  void ShowSearching(bool on);

  bool searching_ = false;
};

}  // namespace hw
