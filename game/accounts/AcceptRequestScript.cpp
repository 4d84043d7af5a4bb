/*
 * Requests each permission the player has not granted yet, in a coroutine so that the pause
 * between them blocks nothing.
 */
#include "game/accounts/AcceptRequestScript.h"

#include "engine/core/World.h"
#include "engine/platform/Permissions.h"

namespace hw {

void AcceptRequestScript::Start() { StartCoroutine(RequestRoutine()); }

Routine AcceptRequestScript::RequestRoutine() {
  Permissions& permissions = world().Local<Permissions>();
  if (!permissions.HasUserAuthorizedPermission(Permissions::kMicrophone)) {
    permissions.RequestUserPermission(Permissions::kMicrophone);
    // Waits only after a microphone request; if that was already granted, notifications are
    // checked at once.
    co_await WaitForSeconds(1.0f);
  }
  if (!permissions.HasUserAuthorizedPermission(Permissions::kPostNotifications))
    permissions.RequestUserPermission(Permissions::kPostNotifications);
}

}  // namespace hw
