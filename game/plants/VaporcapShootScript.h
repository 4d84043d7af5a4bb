#pragma once
// The fume mushroom: a jet of fume for `timeShoot` seconds. The fume's
// particles carry a projectile component set to fume damage; since particles
// here are counted, not flown, the jet touches the zombies inside its cone
// (`fumeRange` long, `fumeConeDegrees` wide) every `fumeTouchInterval` while
// it flows and hands each touch to that carrier, which lets only the master's
// copy (or the lone client's) hurt, so a fume hurts once per touch in a room.
#include <vector>

#include "engine/core/Object.h"
#include "game/common/RemoteOperation.h"
#include "game/plants/PlantAttackType.h"

namespace hw {

class AudioClip;
class ParticleSystem;
class PeaProjectile;
class PlantBehaviour;
class Transform;

class VaporcapShootScript : public RemoteReceiver, public PlantAttack {
 public:
  using PlayShootAnimationOp = RemoteOperation<"PlayShootAnimation_RPC", RemoteSender::Master, RpcTarget::All>;
  using FireOp = RemoteOperation<"Fire_RPC", RemoteSender::Master, RpcTarget::All>;
  using RemoteOperations = RemoteOperationList<PlayShootAnimationOp, FireOp>;

  float fireRateMin = 1.5f;
  float fireRateMax = 1.5f;
  float timeShoot = 1.5f;
  Ref<Transform> firePoint;
  Ref<ParticleSystem> myParticles;
  std::vector<const AudioClip*> shootSounds;
  std::vector<const AudioClip*> shootSoundsDistant;
  float nextFireTime = 0.0f;
  Ref<PlantBehaviour> behaviour;

  // ---- The fume's reach ----
  Ref<PeaProjectile> fumeCarrier;  ///< The fume-damage projectile on the particle effect.
  float fumeRange = 6.0f;
  float fumeConeDegrees = 30.0f;   ///< Half-angle of the cone.
  float fumeTouchInterval = 0.25f; ///< [Limit: > 0]
  unsigned fumeLayers = 0;

  void Awake() override;
  void Update() override;
  void TickAttack() override;
  void PlayShootAnimation_RPC();
  void OnShootEvent();
  void Fire_RPC();
  void StopParticles();

  /// One touch of the fume: every zombie in the cone; returns how many.
  int TouchZombies();

 private:
  Routine ShootEnum();
  void StartFume();
  RoutineHandle pendingStop_;
  float touchTimer_ = 0.0f;
};

}  // namespace hw
