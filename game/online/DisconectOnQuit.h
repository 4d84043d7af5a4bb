#pragma once
// Leaving, kept for the whole run (one object; a later one destroys itself):
// quitting the application while in a room leaves the room first, so the
// others see the player go at once and a master hands over instead of the
// room waiting out a silent connection; and whenever the client has left a
// room while the application runs, the player goes to "MenuScene". Every way
// of leaving a room (a match's leave button, cancelled matchmaking inside a
// room) therefore ends in the menu.
//
// Two places already lead somewhere of their own and are left alone: the menu
// itself (reloading it would only throw away what its panels show) and the
// loading screen, whose own load follows the leave it makes on the way.
#include "engine/core/Component.h"
#include "net/client/RelayCallbacks.h"

namespace hw {

class RelayClient;

class DisconectOnQuit : public Component, public RelayCallbacks {
 public:
  static constexpr const char* kMenuScene = "MenuScene";
  static constexpr const char* kLoadingScene = "LoadingScene";

  void Awake() override;
  void OnApplicationQuit() override;
  void OnLeftRoom() override;

 private:
  RelayClient& relay() const;

  bool isDuplicate_ = false;
  bool quitting_ = false;
};

}  // namespace hw
