#include "game/zombies/ZombieHead.h"

#include "engine/core/World.h"
#include "game/common/NetRole.h"
#include "net/views/NetworkView.h"

namespace hw {

void ZombieHead::Awake() {
  // Registered before the first frame, so a buffered removal replayed to a
  // later joiner right after the zombie's creation finds its receiver.
  zombieView_ = GetComponentInParent<NetworkView>();
  RemoteOperations::ReceiveAll(zombieView_.get(), this);
}

void ZombieHead::Start() { started_ = true; }

void ZombieHead::Update() {
  if (!started_ || isHd || transform()->parent()) return;
  isHd = true;
  Dest();
}

void ZombieHead::Dest() {
  DestOp::RunFromMaster(world(), zombieView_.get(), [this] { StartCoroutine(DestHead()); });
}

void ZombieHead::DestRPC() {
  StartCoroutine(DestHead());
}

Routine ZombieHead::DestHead() {
  co_await WaitForSeconds(kRemoveDelay);
  world().Destroy(gameObject());
}

}  // namespace hw
