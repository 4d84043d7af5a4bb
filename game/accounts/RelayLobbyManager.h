#pragma once
// Publishes the player's profile to the room: on entering a room the local
// player's custom properties "Username", "AvatarIndex" and "AvatarUrl" are set
// from PlayerProfileManager, so the other players' scoreboards show them.
#include "engine/core/Component.h"
#include "net/client/RelayCallbacks.h"

namespace hw {

class RelayLobbyManager : public Component, public RelayCallbacks {
 public:
  static constexpr const char* kUsernameKey = "Username";
  static constexpr const char* kAvatarIndexKey = "AvatarIndex";
  static constexpr const char* kAvatarUrlKey = "AvatarUrl";

  void OnJoinedRoom() override;
  void SyncProfileWithRelay();
};

}  // namespace hw
