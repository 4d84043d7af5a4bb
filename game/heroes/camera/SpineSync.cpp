/*
 * Carries one angle from the owner's bone to the copies, which store it on receipt and apply it
 * every frame.
 */
#include "game/heroes/camera/SpineSync.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/math/Quaternion.h"
#include "game/common/NetRole.h"
#include "net/client/NetworkStream.h"
#include "net/views/NetworkView.h"

namespace hw {

bool SpineSync::IsRemoteCopy() const {
  if (RoleOf(world()) == NetRole::Alone) return false;
  const NetworkView* view = GetComponentInParent<NetworkView>(true);
  return view && !view->IsMine();
}

void SpineSync::LateUpdate() {
  // Repeated each frame because the animation poses the bone anew; y and z are set to zero.
  if (spineBone && IsRemoteCopy()) spineBone->SetLocalRotation(Quaternion::Euler(remoteSpineAngle, 0.0f, 0.0f));
}

void SpineSync::OnSerializeView(NetworkStream& stream, const NetworkMessageInfo&) {
  if (stream.IsWriting()) {
    // Without a bone a zero is still sent, so the reader's single ReceiveNext has a value.
    stream.SendNext(spineBone ? spineBone->localEulerAngles().x : 0.0f);
    return;
  }
  const float angle = stream.ReceiveNext<float>();
  // A failed or non-finite read keeps the previous angle.
  if (stream.ok() && std::isfinite(angle)) remoteSpineAngle = angle;
}

}  // namespace hw
