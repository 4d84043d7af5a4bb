#pragma once
// The small exploding zombie's attack: a wind-up of 1.5 to 2.3 s, the blast,
// and the zombie's removal. Started once by the master (or the lone client)
// and replayed on every client.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/common/RemoteOperation.h"

namespace hw {

class Animator;
class AudioClip;
class AudioSource;
class IsMinePottedPlantReward;
class MasterSwitchHook;
class ZombieHealth;

class GremletAttackScript : public RemoteReceiver {
 public:
  using AttackOp = RemoteOperation<"Attack_RPC", RemoteSender::Master, RpcTarget::All>;

  GremletAttackScript();
  ~GremletAttackScript() override;

  Ref<AudioSource> audioSource;
  std::vector<const AudioClip*> attackSounds;
  Ref<IsMinePottedPlantReward> isMinePottedPlantReward;
  Ref<Animator> animator;
  std::vector<std::string> attackTriggers;  ///< Animator int parameters; one is set to 1.
  Ref<ZombieHealth> zombieHealth;
  bool isAttacking = false;

  static constexpr float kMinWindUp = 1.5f;
  static constexpr float kMaxWindUp = 2.3f;

  void Attack();
  void Attack_RPC();
  void Attack_Offline();

  void Awake() override;
  void OnDestroy() override;

 private:
  Routine AttackRoutine();
  int dealerId() const;
  bool isMyNPC() const;

  std::unique_ptr<MasterSwitchHook> masterSwitch_;

 public:
  /// Every operation above with its receiver: registered in Awake, checked by the tests.
  using RemoteOperations = RemoteReceivers<ReceivedBy<AttackOp, &GremletAttackScript::Attack_RPC>>;
};

}  // namespace hw
