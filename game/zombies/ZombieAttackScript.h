#pragma once
// A melee zombie's attack: the wind-up animation started on every client by
// the master, and the hit at the clip's hit frame, applied once by the master
// to whatever the zombie picked (garden, potted plant, hero or wall).
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/common/RemoteOperation.h"

namespace hw {

class Animator;
class AudioClip;
class AudioSource;
class GameObject;
class IsMinePottedPlantReward;
class ShambletZombie;

class ZombieAttackScript : public RemoteReceiver {
 public:
  using AttackOp = RemoteOperation<"Attack_RPC", RemoteSender::Master, RpcTarget::All>;
  /// Sent by older masters only; received so that their hits are applied once.
  using DealDamageEventOp = RemoteOperation<"DealDamageEvent_RPC", RemoteSender::Master, RpcTarget::All, int>;

  float attackRange = 1.5f;      ///< The hit lands only within this distance at the hit frame. [Limit: > 0]
  float attackDamage = 10.0f;    ///< [Limit: >= 0]
  float attackCooldown = 1.0f;   ///< Length of the wind-up, seconds. [Limit: >= 0]
  std::vector<std::string> attackTriggers;
  Ref<Animator> animator;
  Ref<AudioSource> audioSource;
  std::vector<const AudioClip*> attackSounds;
  Ref<GameObject> target;        ///< Handed over by the behaviour every frame.
  Ref<ShambletZombie> zombieController;
  Ref<IsMinePottedPlantReward> isMinePottedPlantReward;
  bool isAttacking = false;
  float lastAttackTime = 0.0f;

  void Attack();
  void Attack_RPC();
  void Attack_Offline();
  /// The clip's hit frame, on every client.
  void DealDamageEvent();
  void DealDamageEvent_RPC(int damageDealerID);
  void DealDamageToTarget(int damageDealerID);
  /// The clip's last frame.
  void EndAttack();

  void Awake() override;

 private:
  Routine AttackRoutine();
  RoutineHandle attackRoutine_;
  bool TargetInRange() const;
  bool isMyNPC() const;
  int dealerId() const;

 public:
  /// Every operation above with its receiver: registered in Awake, checked by the tests.
  using RemoteOperations = RemoteReceivers<ReceivedBy<AttackOp, &ZombieAttackScript::Attack_RPC>,
                                           ReceivedBy<DealDamageEventOp, &ZombieAttackScript::DealDamageEvent_RPC>>;
};

}  // namespace hw
