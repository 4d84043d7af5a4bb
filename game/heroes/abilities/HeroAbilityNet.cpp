/*
 * Answers from the current role, the hero's view and the control mode, read afresh on each call
 * and never stored.
 */
#include "game/heroes/abilities/HeroAbilityNet.h"

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "game/common/NetRole.h"
#include "game/heroes/movement/IsPCControls.h"
#include "net/views/NetworkView.h"

namespace hw {

NetworkView* HeroViewOf(const Component& c) { return c.GetComponentInParent<NetworkView>(true); }

bool RunsOwnerSide(const Component& c) {
  if (RoleOf(c.world()) == NetRole::Alone) return true;
  const NetworkView* v = HeroViewOf(c);
  // A view ID of 0 counts as not networked, so this client then acts as owner.
  return !v || !v->ViewID() || v->IsMine();
}

bool DesktopKeyDown(const Component& c, KeyCode key) {
  return IsPCControls::ReadFrom(c.world()) && c.world().input().GetKeyDown(key);
}

}  // namespace hw
