/*
 * Runs a search as a chain of relay requests and callbacks: StartMatchmaking fixes the map and
 * asks for a random room, a failed join leads to CreateMatch, and OnJoinedRoom ends the chain,
 * where the master alone loads the level. searching_ ties the steps together: both callbacks test
 * it first, because an answer can arrive after CancelMatchmaking has cleared it.
 */
#include "game/online/MatchmakingManager.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Text.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"

namespace hw {

namespace {

constexpr int kEmptyRoomTtlMs = 1000;

}  // namespace

RelayClient& MatchmakingManager::relay() const { return world().Local<RelayClient>(); }

void MatchmakingManager::Start() {
  // Players who are not the master depend on this: OnJoinedRoom loads nothing for them, so they
  // only reach the map by following the master's LoadLevel.
  relay().AutomaticallySyncScene = true;
  ShowSearching(false);
}

void MatchmakingManager::FillDropdown() {
  if (!mapDropdown) return;
  std::vector<std::string> entries{kAnyMap};
  entries.insert(entries.end(), availableMaps.begin(), availableMaps.end());
  mapDropdown->ClearOptions();
  mapDropdown->AddOptions(entries);
  mapDropdown->SetValueWithoutNotify(0);
}

std::string MatchmakingManager::MapFromDropdown() {
  // Entry 0 is "Any", so map entries are shifted by one: with the default maps, value 2 becomes
  // index 1, "VorgashEstate". Testing for 0 and below first keeps the subtraction from giving a
  // negative number, which would turn into a huge size_t.
  if (!mapDropdown || mapDropdown->value() <= 0) return kAnyMap;
  const auto index = static_cast<size_t>(mapDropdown->value() - 1);
  if (index >= availableMaps.size()) {
    // The drop-down lists more entries than there are maps: its editor data is off.
    log().Warning("MatchmakingManager: пункт списка " + std::to_string(mapDropdown->value()) +
                  " не соответствует ни одной карте, ищем любую");
    return kAnyMap;
  }
  return availableMaps[index];
}

void MatchmakingManager::StartMatchmaking() {
  if (!relay().IsConnectedAndReady() || relay().InRoom()) return;
  ShowStatus("Подключение...");
  ShowSearching(true);
  selectedMapName = MapFromDropdown();
  world().Local<MatchTrace>().Record("matchmaking", {{"map", selectedMapName}});
  JoinMatch();
}

void MatchmakingManager::JoinMatch() {
  if (selectedMapName == kAnyMap) {
    relay().JoinRandomRoom();
    return;
  }
  Properties expected;
  // The same key and value form that CreateMatch writes into a new room; the two must stay alike
  // for a search to find rooms made here.
  expected[kMapKey] = ToNetValue(selectedMapName);
  relay().JoinRandomRoom(expected, maxPlayers);
}

void MatchmakingManager::OnJoinRandomFailed(short /*returnCode*/, const std::string& /*message*/) {
  if (!searching_) return;  // Cancelled while the request was under way.
  CreateMatch();
}

void MatchmakingManager::CreateMatch() {
  ShowStatus("Создание новой игры...");
  // A search may ask for "Any", but a room must name a real map, so one is drawn into this copy
  // and selectedMapName keeps the player's choice.
  std::string map = selectedMapName;
  if (map == kAnyMap) {
    if (availableMaps.empty()) {
      log().Error("MatchmakingManager: нет ни одной карты для новой игры");
      return;
    }
    map = availableMaps[static_cast<size_t>(world().random().Index(static_cast<int>(availableMaps.size())))];
  }
  RoomOptions options;
  options.MaxPlayers = maxPlayers;
  options.PlayerTtl = 0;
  options.EmptyRoomTtl = kEmptyRoomTtlMs;
  options.CleanupCacheOnLeave = true;
  options.CustomRoomProperties[kMapKey] = ToNetValue(map);
  // Lists the map among the properties shown to the lobby, where JoinMatch's filter looks for it.
  options.CustomRoomPropertiesForLobby = {kMapKey};
  relay().CreateRoom("", options);
}

void MatchmakingManager::OnJoinedRoom() {
  if (!searching_) {
    // The join was already on its way when the player cancelled: the interface
    // says "ready", so the room is left rather than entered behind its back.
    if (relay().InRoom() && !relay().OfflineMode()) relay().LeaveRoom(false);
    return;
  }
  ShowStatus("Комната найдена! Входим...");
  Room* room = relay().CurrentRoom();
  world().Local<MatchTrace>().Record("room_joined", {{"room", room ? room->Name() : ""}});
  if (relay().IsMasterClient()) LoadRoomMap();
}

void MatchmakingManager::LoadRoomMap() {
  const Room* room = relay().CurrentRoom();
  if (!room) return;
  const auto it = room->CustomProperties().find(kMapKey);
  if (it == room->CustomProperties().end()) return;
  // Null when the property holds something other than a string, hence the test before it is
  // dereferenced.
  const std::string* map = it->second.get_if<std::string>();
  // The property comes from the network: only a map of this build is loaded.
  if (!map || std::find(availableMaps.begin(), availableMaps.end(), *map) == availableMaps.end() ||
      !world().HasScene(*map)) {
    log().Warning("MatchmakingManager: комната называет неизвестную карту, уровень не загружается");
    return;
  }
  log().Info("Загружаем уровень: " + *map);
  relay().LoadLevel(*map);
}

void MatchmakingManager::CancelMatchmaking() {
  // Cleared before the leave, so a callback that arrives meanwhile already sees the cancel. With
  // no room to leave yet, this flag is what makes OnJoinedRoom leave a late one.
  searching_ = false;
  if (relay().InRoom()) relay().LeaveRoom(false);
  ShowStatus("Готов");
  ShowSearching(false);
}

void MatchmakingManager::ShowStatus(const std::string& text) {
  if (statusText) statusText->SetText(text);
}

void MatchmakingManager::ShowSearching(bool on) {
  searching_ = on;
  if (startButton) startButton->SetActive(!on);
  if (cancelButton) cancelButton->SetActive(on);
}

}  // namespace hw
