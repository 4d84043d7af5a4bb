/*
 * Looks up the scene's control flag, false when the scene has none.
 */
#include "game/heroes/movement/IsPCControls.h"

#include "engine/core/World.h"

namespace hw {

bool IsPCControls::ReadFrom(World& world) {
  const IsPCControls* flag = world.FindObjectOfType<IsPCControls>();
  return flag && flag->isPcControls;
}

}  // namespace hw
