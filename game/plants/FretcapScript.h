#pragma once
// The shy mushroom: it shoots at the nearest visible zombie in range, and hides
// for good once a visible zombie comes within `scaryRadius`. It searches and
// turns on every client; the shot itself is the master's (or the lone
// client's) call, flown by every client.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "game/common/RemoteOperation.h"

namespace hw {

class Animator;
class AudioClip;
class AudioSource;
class ParticleSystem;
class PlantHealth;
class Transform;

class FretcapScript : public RemoteReceiver {
 public:
  /// Not buffered: a shot is over long before anybody joins, and buffered shots
  /// filled the room's event cache for the whole match.
  using FireOp = RemoteOperation<"Fire_RPC", RemoteSender::Master, RpcTarget::All>;
  using RemoteOperations = RemoteOperationList<FireOp>;

  float minDamage = 10.0f;
  float maxDamage = 15.0f;
  float maxEffectiveDistance = 15.0f;
  float projectileLifetime = 5.0f;
  std::string peaProjectilePrefab;
  Ref<Transform> firePoint;
  float fireForce = 30.0f;
  float fireRate = 1.5f;
  Ref<Transform> horizontalPivot;
  Ref<Transform> verticalPivot;
  float rotationSpeed = 8.0f;
  float maxVerticalAngle = 30.0f;
  float minVerticalAngle = -5.0f;
  float detectionRadius = 15.0f;
  float scaryRadius = 0.0f;
  unsigned zombieMask = 0;
  Ref<Animator> plantAnimator;
  Ref<ParticleSystem> myParticles;
  float amamam = 0.0f;
  std::vector<const AudioClip*> spawnSounds;
  std::vector<const AudioClip*> shootSounds;
  Ref<AudioSource> audioSource;
  Ref<PlantHealth> plantHealth;
  float minTimeAnim = 5.0f;
  float maxTimeAnim = 20.0f;
  std::vector<std::string> triggers{"RandomAnim", "RandomAnim2", "RandomAnim3"};

  Ref<Transform> currentTarget;
  float nextFireTime = 0.0f;
  Quaternion lastRotation = Quaternion::identity();
  float lastTurnTime = 0.0f;
  bool canFire = false;
  bool isScary = false;
  float currentTime = 0.0f;
  float maxHealth = 0.0f;
  float currentHealth = 0.0f;

  void Awake() override;
  void Start() override;
  void Update() override;

  /// Whether `target` is seen from the muzzle: the first thing a ray meets is the target.
  bool IsVisible(const Transform* target) const;
  void Fire();
  void Fire_RPC();

 private:
  void HideFromNearZombies();
  void Search();
  void Aim(float dt);
  void IdleAnimation(float dt);
  void ShootLocal();
};

}  // namespace hw
