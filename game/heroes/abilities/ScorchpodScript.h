#pragma once
// The thrown bomb bean: it lies a moment, fizzes, and after a random fuse
// blows up through the explosion on its object (ExplosionScript or the
// freezing IceExplosionScript), then is removed. Alone it draws its own
// timing; in a room the master draws it once and every client plays the same
// fuse (Attack_RPC), and the master sets the blast off.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/common/RemoteOperation.h"

namespace hw {

class Animator;
class AudioClip;
class AudioSource;
class ExplosionScript;
class IceExplosionScript;
class IsMinePottedPlantReward;

class ScorchpodScript : public RemoteReceiver {
 public:
  using AttackOp = RemoteOperation<"Attack_RPC", RemoteSender::Master, RpcTarget::All, float, float>;
  using RemoteOperations = RemoteOperationList<AttackOp>;

  Ref<AudioSource> audioSource;
  std::vector<const AudioClip*> attackSounds;
  Ref<IsMinePottedPlantReward> isMinePottedPlantReward;
  Ref<Animator> animator;
  Ref<ExplosionScript> explosionScript;
  Ref<IceExplosionScript> iceExplosionScript;  ///< The freezing bean's blast, used when set.
  float minTime = 1.0f;   ///< Shortest fuse. [Limit: >= 0]
  float maxTime = 2.0f;   ///< Longest fuse. [Limit: >= minTime]

  static constexpr float kMinDelay = 0.5f;
  static constexpr float kMaxDelay = 2.0f;
  static constexpr float kExplodeClip = 1.13f;

  void Attack_RPC(float delay, float explosionTime);
  bool fuseStarted() const { return fuseStarted_; }

  void Awake() override;
  void Start() override;

 private:
  Routine FuseRoutine(float delay, float fuse);
  void SetOff();
  void Remove();
  bool fuseStarted_ = false;
};

}  // namespace hw
