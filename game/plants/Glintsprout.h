#pragma once
// The beam plant: a straight beam `laserRange` long from its muzzle that
// passes through walls and hurts every zombie on its line once. The master
// (or the lone client) decides and deals the damage; every client sees the
// shot and the flying beam.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "game/common/RemoteOperation.h"
#include "game/plants/PlantAttackType.h"

namespace hw {

class AudioClip;
class PlantBehaviour;
class Transform;

class Glintsprout : public RemoteReceiver, public PlantAttack {
 public:
  using PlayShootAnimationOp = RemoteOperation<"PlayShootAnimation_RPC", RemoteSender::Master, RpcTarget::All>;
  using SpawnLaserVisualOp = RemoteOperation<"SpawnLaserVisual_RPC", RemoteSender::Master, RpcTarget::All>;
  using RemoteOperations = RemoteOperationList<PlayShootAnimationOp, SpawnLaserVisualOp>;

  Ref<Transform> firePoint;
  float laserRange = 50.0f;
  float damage = 20.0f;
  float fireRate = 1.5f;
  float fireForce = 35.0f;
  std::string projEffect;
  Vector3 vector;
  std::vector<const AudioClip*> shootSounds;
  std::vector<const AudioClip*> shootSoundsDistant;
  std::vector<const AudioClip*> shootVOSounds;
  Ref<PlantBehaviour> behaviour;
  float nextFireTime = 0.0f;

  void Awake() override;
  void TickAttack() override;
  void PlayShootAnimation_RPC();
  void ShootLaser();
  void SpawnLaserVisual_RPC();
  void SpawnLaserVisualLocal();
  /// Hurts every zombie on the beam once; returns how many.
  int ExecuteLaserDamage();
};

}  // namespace hw
