#include "game/zombies/ZombieHead.h"

#include "engine/core/World.h"
#include "game/common/NetRole.h"
#include "game/zombies/MasterCall.h"
#include "net/views/NetworkView.h"

namespace hw {

void ZombieHead::Awake() {
  // Registered before the first frame, so a buffered removal replayed to a
  // later joiner right after the zombie's creation finds its receiver.
  zombieView_ = GetComponentInParent<NetworkView>();
  if (zombieView_) zombieView_->RegisterRpc("DestRPC", this, &ZombieHead::DestRPC);
}

void ZombieHead::Start() { started_ = true; }

void ZombieHead::Update() {
  if (!started_ || isHd || transform()->parent()) return;
  isHd = true;
  Dest();
}

void ZombieHead::Dest() {
  RunFromMaster(world(), zombieView_.get(), "DestRPC", RpcTarget::AllBuffered, [this] { StartCoroutine(DestHead()); });
}

void ZombieHead::DestRPC(const NetworkMessageInfo& info) {
  if (AcceptOnlyFromMaster(world(), info, "DestRPC")) StartCoroutine(DestHead());
}

Routine ZombieHead::DestHead() {
  co_await WaitForSeconds(kRemoveDelay);
  world().Destroy(gameObject());
}

}  // namespace hw
