/*
 * Searches from the object up through its parents; a null object also gives 0.
 */
#include "game/common/ViewIdOf.h"

#include "engine/core/GameObject.h"
#include "net/views/NetworkView.h"

namespace hw {

int ViewIdOf(const GameObject* g) {
  const NetworkView* v = g ? g->GetComponentInParent<NetworkView>(true) : nullptr;
  return v ? v->ViewID() : 0;
}

}  // namespace hw
