#pragma once
// The melee plant's swing: when its target is within reach the master (or
// the lone client) starts a swing on every client; at the swing's hit frame
// the deciding copy strikes the first zombie within reach, one per swing.
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "game/common/RemoteOperation.h"
#include "game/plants/PlantAttackType.h"

namespace hw {

class AudioClip;
class PlantBehaviour;

class ThwackleafMelee : public RemoteReceiver, public PlantAttack {
 public:
  using PlayAttackFXOp = RemoteOperation<"PlayAttackFX_RPC", RemoteSender::Master, RpcTarget::All>;
  using PlayHitSoundOp = RemoteOperation<"PlayHitSound_RPC", RemoteSender::Master, RpcTarget::All>;
  using RemoteOperations = RemoteOperationList<PlayAttackFXOp, PlayHitSoundOp>;

  float thwackleafDamage = 75.0f;
  float meleeAttackRadius = 3.0f;
  float fireRateMin = 1.5f;
  float fireRateMax = 1.5f;
  std::vector<const AudioClip*> shootSounds;         ///< Hit sounds.
  std::vector<const AudioClip*> shootSoundsDistant;  ///< Swing sounds.
  std::vector<const AudioClip*> shootVOSounds;
  Vector3 vector;
  float nextFireTime = 0.0f;
  Ref<PlantBehaviour> behaviour;

  void Awake() override;
  void TickAttack() override;
  void PlayAttackFX_RPC();
  void PlayAttackFXLocal();
  void PlayHitSound_RPC();
  void OnThwackleafEvent();
  /// Strikes one zombie within reach; returns whether one was struck.
  bool ExecuteMeleeDamage();
};

}  // namespace hw
