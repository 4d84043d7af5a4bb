#include "game/online/OnlineStats.h"

#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "net/client/RelayClient.h"

namespace hw {

namespace {

constexpr int kRefreshEveryFrames = 60;

}  // namespace

std::string OnlineStats::StatsLines(int online, int inRooms) {
  return "Онлайн: " + std::to_string(online) + "\n" + "В бою: " + std::to_string(inRooms) + "\n" +
         "В меню: " + std::to_string(online - inRooms);
}

void OnlineStats::Start() {
  RelayClient& relay = world().Local<RelayClient>();
  if (relay.IsConnectedAndReady() && !relay.InLobby() && !relay.InRoom()) relay.JoinLobby();
  Refresh();
}

void OnlineStats::OnConnectedToMaster() {
  // The counts come with the lobby; a connection made after this started (or
  // made again) enters it too, or the counter would wait for ever.
  RelayClient& relay = world().Local<RelayClient>();
  if (!relay.OfflineMode() && !relay.InLobby() && !relay.InRoom()) relay.JoinLobby();
}

void OnlineStats::Update() {
  if (world().time().frameCount % kRefreshEveryFrames == 0) Refresh();
}

void OnlineStats::OnRoomListUpdate(const std::vector<RoomInfo>& /*roomList*/) { Refresh(); }

void OnlineStats::OnLobbyStatisticsUpdate(const std::vector<TypedLobbyInfo>& /*lobbyStatistics*/) { Refresh(); }

void OnlineStats::Refresh() {
  if (!statsText) return;
  const RelayClient& relay = world().Local<RelayClient>();
  if (!relay.IsConnected() || relay.OfflineMode()) {
    statsText->SetText("Подключение к статистике...");
    return;
  }
  statsText->SetText(StatsLines(relay.CountOfPlayers(), relay.CountOfPlayersInRooms()));
}

}  // namespace hw
