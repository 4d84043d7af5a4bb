#pragma once
// The menu's three-line counter: players online on the relay (this
// application in this region), those in matches (in rooms) and those in menus.
// It enters the default lobby so the relay sends it the lobby's statistics.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "net/client/RelayCallbacks.h"

namespace hw {

class Text;

class OnlineStats : public Component, public RelayCallbacks {
 public:
  Ref<Text> statsText;

  void Start() override;
  void Update() override;
  void OnConnectedToMaster() override;
  void OnRoomListUpdate(const std::vector<RoomInfo>& roomList) override;
  void OnLobbyStatisticsUpdate(const std::vector<TypedLobbyInfo>& lobbyStatistics) override;

  /// The three lines for `online` players of whom `inRooms` are in rooms.
  static std::string StatsLines(int online, int inRooms);
  void Refresh();
};

}  // namespace hw
