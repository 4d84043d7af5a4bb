#pragma once
// Tells its owner when the room's master client changes, whether or not the
// owner is enabled: a zombie whose behaviour is switched off on this client
// must still hear that this client has become the master.
#include <functional>

#include "net/client/RelayCallbacks.h"

namespace hw {

class World;

class MasterSwitchHook final : public RelayCallbacks {
 public:
  /// Listens on `world`'s relay client, if it has one.
  MasterSwitchHook(World& world, std::function<void()> onSwitched);
  ~MasterSwitchHook() override;
  MasterSwitchHook(const MasterSwitchHook&) = delete;
  MasterSwitchHook& operator=(const MasterSwitchHook&) = delete;

  void OnMasterClientSwitched(Player& newMasterClient) override;

 private:
  World& world_;
  std::function<void()> onSwitched_;
  bool registered_ = false;
};

}  // namespace hw
