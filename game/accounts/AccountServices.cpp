#include "game/accounts/AccountServices.h"

#include "engine/core/World.h"
#include "game/accounts/CloudManager.h"
#include "game/accounts/CoinsMultipiller.h"

namespace hw {

bool StartAccountServices(World& world, backend::BackendOptions options) {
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
  return true;
}

}  // namespace hw
