#include "game/common/NetRole.h"

#include "engine/core/World.h"

namespace hw {

NetRole RoleOf(World& /*world*/) {
  return NetRole::Alone;
}

}  // namespace hw
