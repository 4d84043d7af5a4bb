#pragma once
// A potted plant's hit points, the hits it takes, its death on every client,
// the kill reward by the kind of its last attacker, and the pot that grows
// back in its place 5 s after it died. In a room the master applies every hit
// and mirrors the health to the others; the death reaches every copy through
// one call, so all copies turn dead in the same order of events.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "game/common/DamageReceiver.h"
#include "game/common/RemoteOperation.h"

namespace hw {

class Animator;
class AudioClip;
class AudioSource;
class Collider;
class IsMinePottedPlantReward;
class TakeDamageTextScript;
class VaporcapShootScript;

class PlantHealth : public RemoteReceiver, public DamageReceiver {
 public:
  /// Who hit the plant last.
  enum class State { player = 0, potted = 1 };

  using TakeDamageOp = RemoteOperation<"TakeDamage_RPC", RemoteSender::Anyone, RpcTarget::MasterClient, float, int, bool>;
  using SyncHealthOp = RemoteOperation<"SyncHealthRPC", RemoteSender::Master, RpcTarget::Others, float>;
  using DieEffectsOp = RemoteOperation<"DieEffects_RPC", RemoteSender::Master, RpcTarget::All, int, bool>;
  using SetStateOp = RemoteOperation<"SetState_RPC", RemoteSender::Master, RpcTarget::All, State>;
  using RemoteOperations = RemoteOperationList<TakeDamageOp, SyncHealthOp, DieEffectsOp, SetStateOp>;

  static constexpr float kPotRegrowSeconds = 5.0f;
  static constexpr int kKillCoins = 10;

  float health = 100.0f;
  std::string potPrefab;                      ///< The pot template made in the dead plant's place.
  std::vector<const AudioClip*> TakeDamageSounds;
  std::vector<const AudioClip*> DeathSounds;
  Ref<AudioSource> audioSource;
  Ref<Animator> animator;
  Ref<Collider> plantCollider;
  std::vector<std::string> takeDamageAnimString;
  std::vector<std::string> dieAnimString;
  bool isDie = false;
  int coinsReward = kKillCoins;
  std::string killNotification;
  State currentState = State::player;
  Ref<IsMinePottedPlantReward> isMinePottedPlantReward;
  Ref<VaporcapShootScript> vaporcapShootScript;
  Ref<TakeDamageTextScript> takeDamageTextScript;  ///< Its floating numbers; the plant's own when empty.

  void Awake() override;
  void Start() override;

  // ---- Damage ----
  void TakeDamage(float damage, int damageDealerID, bool isMineDealer);
  void TakeDamage_RPC(float damage, int damageDealerID, bool isMineDealer, const NetworkMessageInfo& info);
  void TakeDamageOffline(float damage, int damageDealerID, bool isMineDealer);
  void SyncHealthRPC(float actualHealth);
  void SetColorTextDamage(Color color, Color outlineColor, float damage);

  // ---- Attacker kind ----
  void SetState(State newState);
  void SetState_RPC(State newState);
  void SetState_Offline(State newState);

  // ---- Death ----
  void Die(int damageDealerID, bool isMineDealer);
  void DieEffects_RPC(int damageDealerID, bool isMineDealer);
  void DieOffline(int damageDealerID, bool isMineDealer);
  void DieAnim();
  void InAnimDieSound();

  // ---- The shared damage entries ----
  void ReceiveDamage(const DamageHit& hit) override;
  const char* DamageKind() const override { return "plant"; }

  /// The reward for destroying a plant whose last attacker was `lastHitBy`.
  static std::pair<int, std::string> KillRewardFor(State lastHitBy);

 private:
  Routine DieCor(int damageDealerID, bool isMineDealer);
  NetworkView* view() const;
  bool wasDeathStarted_ = false;
};

}  // namespace hw
