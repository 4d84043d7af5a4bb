#pragma once
// Burning: a zombie (or hero) set alight burns for up to `maxFireTime`
// seconds and takes 5 damage each second of it. Every client runs the burn
// timer and the flames; the ticks are dealt by the master (or the lone
// client) alone, through the target's own damage entry.
#include "engine/core/Component.h"
#include "game/common/RemoteOperation.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "game/common/RewardEvents.h"
#include "game/projectiles/ProjectileTargets.h"
#include "game/zombies/effects/DebuffState.h"

namespace hw {

class LookEffect;
class ParticleSystem;
class DamageReceiver;
class ZombieHealth;
struct NetworkMessageInfo;

class FireDebuffEffect : public RemoteReceiver, public FireEffectEntry {
 public:
  /// Any client whose shot set the zombie alight tells everybody; the burn time is checked on arrival.
  using TakeFireOp = RemoteOperation<"TakeFire_RPC", RemoteSender::Anyone, RpcTarget::All, float>;
  using State = DebuffState;
  static constexpr float kTickDamage = 5.0f;
  static constexpr float kTickSeconds = 1.0f;

  int maxFireTime = 5;             ///< Longest burn, seconds.
  float currentFireTime = 0.0f;    ///< Seconds of burning left.
  Ref<ParticleSystem> fireParticleSystem;
  Ref<LookEffect> look;            ///< Tinted while it burns; the object's own when empty.
  State _currentState = State::Shamblet;
  Ref<ZombieHealth> zombieHealth;
  /// A burning hero's health, reached through its damage entry so that zombies
  /// do not depend on heroes. Null on zombies.
  DamageReceiver* heroHealth = nullptr;
  Vector3 vector;                  ///< Hit point handed to the zombie's damage entry.
  int damageDealerID = kNoDamageDealer;

  void Awake() override;
  void Update() override;

  void TakeFire(float fireTime) override;
  void TakeFire_RPC(float fireTime);
  void TakeFire_Offline(float fireTime);

  using RemoteOperations = RemoteReceivers<ReceivedBy<TakeFireOp, &FireDebuffEffect::TakeFire_RPC>>;

  float tickTimer() const { return tickTimer_; }

 private:
  void Tick();
  float tickTimer_ = 0.0f;
};

}  // namespace hw
