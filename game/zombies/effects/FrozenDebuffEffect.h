#pragma once
// Chill and freeze: hits build up chill that slows the zombie (down to 0.4 of
// its speed from 90 % of `maxBuffProcent`) and decays by 1 a second; at the
// maximum the zombie freezes solid in a block of ice for 7 s and thaws with
// no chill. The master decides the build-up and the freeze and tells every
// client; each client runs the decay and the slowdown on its copy.
#include <string>

#include "engine/core/Component.h"
#include "game/common/RemoteOperation.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/projectiles/ProjectileTargets.h"
#include "game/zombies/effects/DebuffState.h"

namespace hw {

class GameObject;
class LookEffect;
class NavMeshAgent;
class ShambletZombie;
struct NetworkMessageInfo;

class FrozenDebuffEffect : public RemoteReceiver, public FrostEffectEntry {
 public:
  using TakeFrozenBuffOp = RemoteOperation<"TakeFrozenBuff_RPC", RemoteSender::Master, RpcTarget::All, float>;
  using FrozenOp = RemoteOperation<"Frozen_RPC", RemoteSender::Master, RpcTarget::All>;
  using State = DebuffState;
  static constexpr float kFreezeSeconds = 7.0f;
  static constexpr float kSlowestFactor = 0.4f;
  static constexpr float kFullSlowShare = 0.9f;

  float currentBuffProcent = 0.0f;
  int maxBuffProcent = 100;        ///< Chill at which the zombie freezes solid. [Limit: > 0]
  float freezeSpeedModifer = 1.0f;
  bool isFullyFrozen = false;
  std::string iceObj;              ///< Ice-block template; empty for none.
  Ref<GameObject> currentIceObj;
  Ref<NavMeshAgent> agent;
  State _currentState = State::Shamblet;
  Ref<ShambletZombie> shambletZombie;
  Ref<LookEffect> look;            ///< Tinted by the chill; the object's own when empty.

  /// The speed factor for a chill of `chill` out of `maxChill`.
  static float SpeedFactorFor(float chill, float maxChill);

  void Awake() override;
  void Update() override;

  void TakeFrozenBuff(float buffProcent) override;
  void TakeFrozenBuff_RPC(float buffProcent);
  void TakeFrozenBuff_Offline(float buffProcent);
  void Frozen();
  void Frozen_RPC();
  void Frozen_Offline();

  using RemoteOperations = RemoteReceivers<ReceivedBy<TakeFrozenBuffOp, &FrozenDebuffEffect::TakeFrozenBuff_RPC>,
                                           ReceivedBy<FrozenOp, &FrozenDebuffEffect::Frozen_RPC>>;
  void UnFreeze();
  void SetSpeed();

 private:
  Routine FreezeRoutine();
  RoutineHandle freeze_;
};

}  // namespace hw
