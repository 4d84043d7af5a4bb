#pragma once
// The pea shooter's attack, with its double-shot and gatling variants. The
// master (or the lone client) decides when to shoot and with what velocity;
// every client then flies the same shot.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector3.h"
#include "game/common/RemoteOperation.h"
#include "game/plants/PlantAttackType.h"

namespace hw {

class AudioClip;
class ParticleSystem;
class PlantBehaviour;
class Transform;

class Pipwick : public RemoteReceiver, public PlantAttack {
 public:
  using FireOp = RemoteOperation<"Fire_RPC", RemoteSender::Master, RpcTarget::All, Vector3>;
  using RemoteOperations = RemoteOperationList<FireOp>;

  static constexpr float kTwinshotGap = 0.25f;

  float minDamage = 20.0f;
  float maxDamage = 30.0f;
  float maxEffectiveDistance = 15.0f;
  float projectileLifetime = 5.0f;
  bool isHaveRandomFireRate = false;
  bool isGatling = false;
  bool isTwinshot = false;
  std::string peaProjectilePrefab;
  Ref<Transform> firePoint;
  float fireForce = 30.0f;
  float fireRate = 1.5f;
  float fireRateMin = 1.5f;
  float fireRateMax = 1.5f;
  float baseAddToShot = 0.04f;
  float addMultipiller = 0.007f;
  float randomSpray = 0.0f;
  bool isTR = true;
  Ref<ParticleSystem> myParticles;
  std::string shootParticles;
  Ref<Transform> shootParticlesPos;
  std::vector<const AudioClip*> shootSounds;
  std::vector<const AudioClip*> shootSoundsDistant;
  float nextFireTime = 0.0f;
  Ref<PlantBehaviour> behaviour;

  void Awake() override;
  void TickAttack() override;
  void OnShootEvent();
  Vector3 CalculateFireDirection(const Transform* target);
  void Fire_RPC(Vector3 velocity);
  void FireLocal(Vector3 finalVelocity);

 private:
  Routine TwinshotShoot();
};

}  // namespace hw
