#pragma once
// The freezing mushroom: when its target comes within `explosionRadius` the
// master (or the lone client) sets off a freezing blast on every client
// (through its IceExplosionScript, which only the deciding copy lets chill),
// and every client's copy recharges for `rechargeTime`.
#include "engine/core/Object.h"
#include "game/common/RemoteOperation.h"
#include "game/plants/PlantAttackType.h"

namespace hw {

class IceExplosionScript;
class PlantBehaviour;

class RimecapScript : public RemoteReceiver, public PlantAttack {
 public:
  using ExplodeOp = RemoteOperation<"RimecapExplode_RPC", RemoteSender::Master, RpcTarget::All>;
  using RemoteOperations = RemoteOperationList<ExplodeOp>;

  float explosionRadius = 7.0f;
  float rechargeTime = 15.0f;
  Ref<IceExplosionScript> iceExplosionScript;
  bool isRecharging = false;
  Ref<PlantBehaviour> behaviour;

  void Awake() override;
  void TickAttack() override;
  void RimecapExplode();
  void RimecapExplode_RPC();

 private:
  Routine Expld();
};

}  // namespace hw
