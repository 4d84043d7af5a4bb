#pragma once
// The buried mine: it flies in an arc to where it was thrown, arms itself a
// second after it was made and blows up when a zombie comes within reach,
// hurting every zombie in its blast by distance, pushing them away and
// shaking the cameras nearby; then it hides and is removed.
//
// The blast's damage is dealt once: alone here, in a room by the master, which
// lowers each zombie's health, mirrors it to the others, and tells every
// client to show the blast (Explode_RPC) with the number of zombies it hit.
#include <string>

#include "engine/core/Component.h"
#include "game/common/RemoteOperation.h"
#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace hw {

class Animator;
class GameObject;
class ZombieHealth;

class Spudrik : public RemoteReceiver {
 public:
  using ExplodeOp = RemoteOperation<"Explode_RPC", RemoteSender::Master, RpcTarget::Others, int>;
  using RemoteOperations = RemoteOperationList<ExplodeOp>;

  float activationRadius = 1.0f;
  float explosionRadius = 5.0f;   ///< [Limit: > 0]
  float minDamage = 10.0f;
  float maxDamage = 50.0f;
  float minForce = 5.0f;
  float maxForce = 15.0f;
  unsigned zombieLayer = 0u;
  std::string explosionEffect;    ///< Template made at the blast; empty for none.
  Ref<Animator> animator;
  bool hasExploded = false;
  bool canExplode = false;
  float maxShakePower = 0.7f;
  float shakeDuration = 0.5f;
  std::string cameraTag = "Camera";
  Ref<GameObject> spudrik;        ///< The visible mine, hidden after the blast.

  static constexpr float kArmingSeconds = 1.0f;
  static constexpr float kRemovalSeconds = 2.0f;
  static constexpr float kShakeReachBeyondBlast = 8.0f;

  /// Damage to a zombie `distance` from the mine: maxDamage at the mine, minDamage at the blast's rim.
  float DamageAt(float distance) const;
  /// Push of a zombie `distance` away: maxForce at the mine, minForce at the rim.
  float ForceAt(float distance) const;

  /// The throw's arc from where the mine is now to `target`.
  void Fly(Vector3 target, Quaternion rotation, float duration, float arcHeight);
  bool isFlying() const { return flying_; }

  /// Blows the mine up as its role allows (the master decides in a room).
  void Explode();
  void Explode_RPC(int hits);

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  Routine FlightRoutine(Vector3 target, Quaternion rotation, float duration, float arcHeight);
  Routine ShakeRoutine(Transform* camera, float amplitude);
  Routine RemovalRoutine();
  int DamageZombies();
  void Push(ZombieHealth& zombie, float distance);
  void ShowBlast(int hits);
  void ShakeCameras();
  bool ZombieWithinReach() const;

  bool flying_ = false;
};

}  // namespace hw
