/*
 * Activates the object list that currentState selects, skipping empty references; a repeated call
 * changes nothing more.
 */
#include "game/heroes/health/DieManager.h"

#include "engine/core/GameObject.h"

namespace hw {

void DieManager::Die() {
  const auto& shown = currentState == State::Rootbrawl ? rootbrawlForEnable : hedgewatchForEnable;
  for (const Ref<GameObject>& g : shown) {
    if (g) g->SetActive(true);
  }
}

}  // namespace hw
