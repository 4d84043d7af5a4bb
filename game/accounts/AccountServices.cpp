/*
 * Brings up the account side in two stages: the backend client is configured, and only if that
 * succeeds does one object receive the account components. A failure returns before the object is
 * created, so no component runs without a configured client.
 */
#include "game/accounts/AccountServices.h"

#include "engine/core/World.h"
#include "game/accounts/AcceptRequestScript.h"
#include "game/accounts/CloudInit.h"
#include "game/accounts/CloudManager.h"
#include "game/accounts/CoinsMultipiller.h"
#include "game/accounts/NotificationManagerMorn.h"
#include "game/accounts/PlayerProfileManager.h"
#include "game/accounts/RelayLobbyManager.h"

namespace hw {

bool StartAccountServices(World& world, backend::BackendOptions options) {
  // Both values are taken before the options are moved into Configure, since the log lines below
  // still need the address.
  const bool embedded = options.serverUrl.empty();
  const std::string where = embedded ? "встроенный бэкенд" : options.serverUrl;
  if (!world.Local<backend::BackendClient>().Configure(std::move(options))) {
    world.log().Error("Аккаунты недоступны: бэкенд (" + where + ") не запущен");
    return false;
  }
  world.log().Info("Аккаунты: " + where);
  GameObject* services = world.CreateGameObject("CloudServices");
  services->AddComponent<CloudManager>();
  services->AddComponent<CoinsMultipiller>();
  services->AddComponent<PlayerProfileManager>();
  services->AddComponent<RelayLobbyManager>();
  services->AddComponent<CloudInit>();
  services->AddComponent<AcceptRequestScript>();
  services->AddComponent<NotificationManagerMorn>();
  return true;
}

}  // namespace hw
