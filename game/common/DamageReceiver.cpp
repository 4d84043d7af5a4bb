/*
 * Finds the health a struck object belongs to by searching from it up through its parents, so a
 * hit on a child's collider reaches the receiver above.
 */
#include "game/common/DamageReceiver.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace hw {

DamageReceiver* DamageReceiverOf(GameObject* g) { return g ? g->GetComponentInParent<DamageReceiver>() : nullptr; }

DamageReceiver* DamageReceiverOf(const Collider* collider) {
  return collider ? DamageReceiverOf(collider->gameObject()) : nullptr;
}

DamageReceiver* AreaDamageReceiverOf(GameObject* g) {
  if (!g) return nullptr;
  for (DamageReceiver* r : g->GetComponentsInParent<DamageReceiver>()) {
    // A receiver that refuses blasts does not end the search; it goes on to the parents.
    if (r->TakesAreaDamage()) return r;
  }
  return nullptr;
}

}  // namespace hw
