/*
 * Keeps this object registered as a callback target for its own lifetime and passes master
 * switches on to the stored function.
 */
#include "game/common/MasterSwitchHook.h"

#include "engine/core/World.h"
#include "net/client/RelayClient.h"

namespace hw {

MasterSwitchHook::MasterSwitchHook(World& world, std::function<void()> onSwitched)
    : world_(world), onSwitched_(std::move(onSwitched)) {
  if (auto* relay = world_.TryLocal<RelayClient>()) {
    relay->AddCallbackTarget(this);
    registered_ = true;
  }
}

MasterSwitchHook::~MasterSwitchHook() {
  if (!registered_) return;
  // Looked up again rather than kept as a pointer, so a relay client already gone is not touched.
  if (auto* relay = world_.TryLocal<RelayClient>()) relay->RemoveCallbackTarget(this);
}

void MasterSwitchHook::OnMasterClientSwitched(Player& /*newMasterClient*/) {
  if (onSwitched_) onSwitched_();
}

}  // namespace hw
