#pragma once
// A zombie part that can come loose (the headgear holder): once it has no
// parent any more it is removed three seconds later on every client, also on
// those that join later.
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/common/RemoteOperation.h"

namespace hw {

class NetworkView;

class ZombieHead : public RemoteReceiver {
 public:
  /// Buffered, so later joiners remove the part too.
  using DestOp = RemoteOperation<"DestRPC", RemoteSender::Master, RpcTarget::AllBuffered>;

  bool isHd = false;  ///< The removal has been asked for.
  static constexpr float kRemoveDelay = 3.0f;

  void Dest();
  void DestRPC();
  Routine DestHead();

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  Ref<NetworkView> zombieView_;  ///< Kept from while the part was still attached.
  bool started_ = false;

 public:
  /// Every operation above with its receiver: registered in Awake, checked by the tests.
  using RemoteOperations = RemoteReceivers<ReceivedBy<DestOp, &ZombieHead::DestRPC>>;
};

}  // namespace hw
