#pragma once
// The devouring hero's attack. Holding the attack (the on-screen button, or
// the left mouse button at the desktop controls) bites what is in front at a
// fixed rate; a zombie that can be eaten and has its back turned within reach
// gets a marker on its back, and the same input swallows it instead: the hero
// is held in place, the zombie is eaten (its being-eaten sequence), and the
// hero chews for a while before it can swallow again.
//
// Roles: the owning client (or the lone one) reads the input, looks for a
// zombie to swallow and decides the swallow, whoever is the master; the
// zombie's being eaten is the master's to start (ZombieHealth::StartBeingEaten),
// so an owner that is not the master asks it with EatZombie_RPC, which the
// master checks (the zombie can be eaten, still stands and is within reach of
// the hero). A bite plays on every client (Bite_RPC) and its damage is asked
// for once, by the owner's copy.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "game/common/RemoteOperation.h"

namespace hw {

class Animator;
class AudioClip;
class AudioSource;
class GameObject;
class ParticleSystem;
class PlayerController;
class Transform;
class ZombieHealth;

/// The bone a back marker hangs on: depth first, the first whose name contains
/// "Spine1" in any letter case, else the first containing "Spine", else `root`.
Transform* FindSpineBone(Transform* root);

class GulpetAttack : public RemoteReceiver {
 public:
  using BiteOp = RemoteOperation<"Bite_RPC", RemoteSender::Owner, RpcTarget::All>;
  using EatZombieOp = RemoteOperation<"EatZombie_RPC", RemoteSender::Owner, RpcTarget::MasterClient, int>;
  using RemoteOperations = RemoteOperationList<BiteOp, EatZombieOp>;

  bool isHolding = false;
  float attackDamage = 25.0f;
  float attackRange = 2.0f;
  float attackRate = 1.0f;        ///< Bites per second. [Limit: > 0]
  Ref<Transform> attackPoint;
  unsigned enemyLayer = 0u;
  int damageDealerID = -1;
  float nextAttackTime = 0.0f;
  Ref<Animator> animator;
  bool isPcControls = false;
  Vector3 hitPoint;
  bool isCanSpineAttack = false;
  std::string backMarkerPrefab;
  float eatRange = 2.0f;
  float durationChew = 5.0f;
  Ref<GameObject> currentSpawnedMarker;
  Ref<ZombieHealth> lastTargetZombie;
  bool isEatingNow = false;
  float moveSpeedMultipiller = 1.0f;
  Ref<PlayerController> playerController;
  Ref<Transform> armTransform;
  Ref<AudioSource> meleeAttackAudioSource;
  std::vector<const AudioClip*> meleeAttackAudioClips;
  Ref<ParticleSystem> meleeAttackParticleSystem;

  static constexpr float kHoldSeconds = 2.5f;
  static constexpr float kAfterChewSeconds = 1.5f;
  static constexpr float kMarkerBack = 0.3f;
  /// How far from the hero the master lets a swallowed zombie stand.
  static constexpr float kEatReachSlack = 2.0f;

  void Down() { isHolding = true; }
  void Up() { isHolding = false; }
  void PCControls();
  void BiteAnim();
  void Bite();
  void Bite_Type() {}
  void Bite_RPC();
  /// Looks for a zombie to swallow, marks it, and swallows it when the input is held.
  void CheckAndEatFromBehind();
  void EatZombie_RPC(int zombieViewID);

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  ZombieHealth* FindZombieBehind() const;
  void MarkZombie(ZombieHealth& zombie);
  void ClearMarker();
  void Swallow(ZombieHealth& zombie);
  void ApplyBite();
  bool Grounded() const;
  Routine CannotMoveCoroutine();
  Routine ChewRoutine();
};

}  // namespace hw
