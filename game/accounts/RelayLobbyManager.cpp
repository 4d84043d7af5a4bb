/*
 * Copies the name and avatar choice from the local profile into the relay player's custom
 * properties when a room is joined.
 */
#include "game/accounts/RelayLobbyManager.h"

#include "engine/core/World.h"
#include "game/accounts/PlayerProfileManager.h"
#include "net/client/Player.h"
#include "net/client/RelayClient.h"

namespace hw {

void RelayLobbyManager::OnJoinedRoom() { SyncProfileWithRelay(); }

void RelayLobbyManager::SyncProfileWithRelay() {
  const PlayerProfileManager* profile = PlayerProfileManager::Instance(world());
  Player* local = world().Local<RelayClient>().LocalPlayer();
  // Without a profile manager or a local player nothing is published. Otherwise all three
  // properties go out in one call.
  if (!profile || !local) return;
  log().Info("Синхронизация аватарки с комнатой...");
  local->SetCustomProperties({{kUsernameKey, NetValue(profile->CurrentUsername())},
                              {kAvatarIndexKey, NetValue(profile->CurrentAvatarIndex())},
                              {kAvatarUrlKey, NetValue(profile->CurrentAvatarUrl())}});
}

}  // namespace hw
