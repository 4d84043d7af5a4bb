#pragma once
// The connection watchdog, one for the whole run. Twice a second it checks the
// device's network and, in a room, the ping to the relay; a lost network, a
// ping at the limit or a dropped connection cuts the connection and opens the
// recovery window, from which the player retries (reconnect, then back into
// the same room) or goes back to the menu.
//
// A disconnect the client asked for itself (a region change, a leave button)
// is not a lost connection. A retry whose connection fails, and a way back
// that fails, show the window again so the player can see why and retry.
// Rooms made by matchmaking keep no seat for a dropped player, so when the
// relay has no seat to give back the player comes back into the same room as
// a new player.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "net/client/RelayCallbacks.h"

namespace hw {

class Button;
class Text;
class RelayClient;

class ReconnectAndJoin : public Component, public RelayCallbacks {
 public:
  static constexpr const char* kMenuScene = "MenuScene";

  Ref<GameObject> recoveryWindow;
  Ref<Button> retryButton;
  Ref<Button> exitButton;
  Ref<Text> statusText;
  int maxAllowedPing = 400;   ///< [Limit: > 0] milliseconds
  float checkInterval = 0.5f; ///< [Limit: > 0] seconds of game time
  float timer = 0.0f;
  bool isRecovering = false;
  std::string savedRoomName;

  void Awake() override;
  void Start() override;
  void Update() override;

  void Retry();
  void Exit();
  /// Hides the window and makes retry usable.
  void CloseUIPanel();

  void OnDisconnected(DisconnectCause cause) override;
  void OnConnectedToMaster() override;
  void OnJoinRoomFailed(short returnCode, const std::string& message) override;
  void OnJoinedRoom() override;
  void OnLeftRoom() override;

 private:
  RelayClient& relay() const;
  bool HasNetworkRoute() const;
  void StartRecovery(const std::string& reason);
  void FailRecovery(const std::string& text);
  void DestroyOwnPlayers();
  Routine RetryRoutine();
  void ShowWindow(const std::string& text);
  void SetStatus(const std::string& text);
  void SetRetryInteractable(bool on);

  bool isDuplicate_ = false;
  bool retrying_ = false;        ///< Connecting again after a retry.
  bool cuttingConnection_ = false;
  bool joiningAsNewPlayer_ = false;
  std::string roomShown_;  ///< The room the client is in, as last seen.
};

}  // namespace hw
