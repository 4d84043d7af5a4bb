/*
 * Takes the connection through stages, each begun by the callback of the one before: connect,
 * enter the lobby, then let the player create or join a room. isConnectedToMaster gates both room
 * requests, and awaitingRoom_ marks an accepted request of this screen as open. Entering the room,
 * a failure or a disconnect clears that mark, which is how the room callbacks tell this screen's
 * rooms from others.
 */
#include "game/online/MultiMainScript.h"

#include "engine/core/World.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"

namespace hw {

RelayClient& MultiMainScript::relay() const { return world().Local<RelayClient>(); }

void MultiMainScript::Start() {
  relay().AutomaticallySyncScene = true;
  SetFieldsInteractable(false);
  ShowStatus("Подключение к серверу...");
  // The menu's region line may have connected already; a second connect would be refused.
  if (relay().IsConnectedAndReady()) {
    // Called by hand, since the event for a connection that already exists has passed and would
    // not reach this screen.
    OnConnectedToMaster();
    return;
  }
  log().Info("MultiMainScript: Connecting to Master Server...");
  // When connected but not yet ready, nothing is requested and the screen waits for
  // OnConnectedToMaster.
  if (!relay().IsConnected()) relay().ConnectUsingSettings();
}

void MultiMainScript::OnConnectedToMaster() {
  log().Info("MultiMainScript: Connected to Master Server");
  isConnectedToMaster = true;
  // In the lobby already, there is no join to wait for, so its step runs directly and opens the
  // fields.
  if (relay().InLobby()) OnJoinedLobby();
  else relay().JoinLobby();
}

void MultiMainScript::OnJoinedLobby() {
  log().Info("MultiMainScript: Joined Lobby");
  SetFieldsInteractable(true);
  ShowStatus("Введите название комнаты");
}

void MultiMainScript::OnDisconnected(DisconnectCause cause) {
  log().Error(std::string("MultiMainScript: Disconnected: ") + ToString(cause));
  isConnectedToMaster = false;
  // The open request ended with the connection. Left set, the mark would make a later room of the
  // matchmaking look like this screen's own and load nameScene.
  awaitingRoom_ = false;
  SetFieldsInteractable(true);
  ShowStatus("Нет связи с сервером");
}

void MultiMainScript::CreateRoom() {
  if (!isConnectedToMaster) {
    log().Warning("MultiMainScript: Not connected to Master Server yet. Cannot create room.");
    return;
  }
  RoomOptions options;
  options.MaxPlayers = kMaxPlayers;
  // Marked only when the relay accepts the request, so a refused one leaves no mark behind.
  if (relay().CreateRoom(createInput ? createInput->text() : "", options)) awaitingRoom_ = true;
}

void MultiMainScript::JoinRoom() {
  if (!isConnectedToMaster) {
    log().Warning("MultiMainScript: Not connected to Master Server yet. Cannot join room.");
    return;
  }
  const std::string name = joinInput ? joinInput->text() : "";
  // Joining needs a name to look for, so an empty field stops here, while CreateRoom passes its
  // text on as it is.
  if (name.empty()) {
    log().Warning("MultiMainScript: no room name to join");
    ShowStatus("Введите название комнаты");
    return;
  }
  if (relay().JoinRoom(name)) awaitingRoom_ = true;
}

void MultiMainScript::OnJoinedRoom() {
  if (!awaitingRoom_) return;
  awaitingRoom_ = false;
  // May be null; only the trace uses it, and it then records an empty name.
  const Room* room = relay().CurrentRoom();
  const bool master = relay().IsMasterClient();
  world().Local<MatchTrace>().Record("room_joined",
                                     {{"room", room ? room->Name() : ""}, {"map", nameScene}, {"master", master}});
  log().Info("MultiMainScript: Joined Room, loading level...");
  if (!master) return;  // the master's synchronised load brings this client along
  world().Local<MatchTrace>().Record("level_load", {{"name", nameScene}, {"by", "MultiMainScript"}});
  relay().LoadLevel(nameScene);
}

void MultiMainScript::OnCreateRoomFailed(short returnCode, const std::string& message) {
  if (!awaitingRoom_) return;
  awaitingRoom_ = false;
  log().Error("MultiMainScript: Create Room failed with error code " + std::to_string(returnCode) + ": " + message);
  ShowStatus("Комнату создать не удалось: " + message);
}

void MultiMainScript::OnJoinRoomFailed(short returnCode, const std::string& message) {
  if (!awaitingRoom_) return;
  awaitingRoom_ = false;
  log().Error("MultiMainScript: Join Room failed with error code " + std::to_string(returnCode) + ": " + message);
  ShowStatus("Войти не удалось: " + message);
}

void MultiMainScript::ShowStatus(const std::string& text) {
  if (statusText) statusText->SetText(text);
}

void MultiMainScript::SetFieldsInteractable(bool on) {
  if (createInput) createInput->interactable = on;
  if (joinInput) joinInput->interactable = on;
}

}  // namespace hw
