#pragma once
// The blast mushroom: when its target comes within `explosionRadius` it winds
// up, blasts at the wind-up's end (through its ExplosionScript, whether or not
// the target stayed), and regrows for `rechargeTime` before it can again. The
// master decides; the wind-up, the blast call and the recharge reach every
// client, so the recharge carries over a master hand-over.
#include <vector>

#include "engine/core/Object.h"
#include "game/common/RemoteOperation.h"
#include "game/plants/PlantAttackType.h"

namespace hw {

class AudioClip;
class ExplosionScript;
class PlantBehaviour;

class Dreadcap : public RemoteReceiver, public PlantAttack {
 public:
  using PreExplodeOp = RemoteOperation<"PreExplode_RPC", RemoteSender::Master, RpcTarget::All>;
  using ExplodeOp = RemoteOperation<"DreadcapExplode_RPC", RemoteSender::Master, RpcTarget::All>;
  using RemoteOperations = RemoteOperationList<PreExplodeOp, ExplodeOp>;

  float explosionRadius = 7.0f;
  float rechargeTime = 15.0f;
  std::vector<const AudioClip*> projectilesAudioClips;
  std::vector<const AudioClip*> projectilesVOAudioClips;
  Ref<ExplosionScript> explosionScript;
  bool isRecharging = false;
  bool isAlreadyAttack = false;
  float _rechargeTimer = 0.0f;
  Ref<PlantBehaviour> behaviour;

  void Awake() override;
  void Update() override;
  void TickAttack() override;

  void PreExplode();
  void PreExplode_RPC();
  void PreExplode_Offline();
  void DreadcapExplode();
  void DreadcapExplode_RPC();
  void DreadcapExplode_Offline();
  void Regrow();
};

}  // namespace hw
