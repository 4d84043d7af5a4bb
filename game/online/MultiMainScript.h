#pragma once
// The bare room screen: connects to the relay, enters the default lobby, and
// creates or joins a room by the name typed into a field. Entering the room
// loads nameScene for everybody in it.
//
// Two things it does that a literal reading would not:
// - Only the room's master loads the level; the others follow the master's
//   synchronised load (turned on here), so a joiner never loads the map on
//   its own before or beside the master's load.
// - It reacts only to the rooms it asked for: in the menu the matchmaking
//   joins rooms too, and those must not load this screen's scene.
// - With a status line (optional) the player reads what the log says: that
//   the screen is still connecting, or why a room could not be made or found.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "net/client/RelayCallbacks.h"

namespace hw {

class InputField;
class Text;
class RelayClient;

class MultiMainScript : public Component, public RelayCallbacks {
 public:
  static constexpr int kMaxPlayers = 4;

  Ref<InputField> createInput;
  Ref<InputField> joinInput;
  bool isConnectedToMaster = false;
  std::string nameScene = "Garden";
  Ref<Text> statusText;

  void Start() override;

  void CreateRoom();
  void JoinRoom();

  void OnConnectedToMaster() override;
  void OnJoinedLobby() override;
  void OnDisconnected(DisconnectCause cause) override;
  void OnJoinedRoom() override;
  void OnCreateRoomFailed(short returnCode, const std::string& message) override;
  void OnJoinRoomFailed(short returnCode, const std::string& message) override;

  /// A create or join of this screen is on its way.
  bool awaitingRoom() const { return awaitingRoom_; }

 private:
  RelayClient& relay() const;
  void SetFieldsInteractable(bool on);
  void ShowStatus(const std::string& text);

  bool awaitingRoom_ = false;
};

}  // namespace hw
