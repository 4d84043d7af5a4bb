/*
 * Settles the alone case first, then looks the dealer up among the relay client's views; no relay,
 * a negative id or an unknown view gives false.
 */
#include "game/progression/DeedIsMine.h"

#include "engine/core/World.h"
#include "game/common/NetRole.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

bool DeedIsMine(World& world, int dealerId) {
  if (RoleOf(world) == NetRole::Alone) return true;
  auto* relay = world.TryLocal<RelayClient>();
  NetworkView* dealer = relay && dealerId >= 0 ? relay->GetView(dealerId) : nullptr;
  return dealer && dealer->IsMine();
}

}  // namespace hw
