/*
 * Grants a requested permission on the spot; requests_ counts repeats, while granted_ holds each
 * name once.
 */
#include "engine/platform/Permissions.h"

#include "engine/core/World.h"

namespace hw {

void Permissions::RequestUserPermission(const std::string& permission) {
  ++requests_;
  granted_.insert(permission);
  world_.log().Info("Разрешение " + permission + " выдано (на компьютере не спрашивается)");
}

}  // namespace hw
