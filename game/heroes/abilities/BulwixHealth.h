#pragma once
// The hit points of a placed wall plant, which zombies pick as a target and
// attack. The master applies every hit and mirrors the health; the death plays
// on every client and the master removes the wall.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/common/DamageReceiver.h"
#include "game/common/RemoteOperation.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "game/common/RewardEvents.h"

namespace hw {

class AudioClip;
class AudioSource;
class Collider;
class IsMinePottedPlantReward;
class NetworkView;
class TakeDamageTextScript;

/// The walls' own death event (coins, notice, dealer id). It is not the potted
/// plants' event, and the coin ledger does not listen to it: walls pay nothing.
struct BulwixEvents {
  RewardEvent OnPlantDied;
};

class BulwixHealth : public RemoteReceiver, public DamageReceiver {
 public:
  enum class State { player = 0, potted = 1 };

  using TakeDamageOp = RemoteOperation<"TakeDamage_RPC", RemoteSender::Anyone, RpcTarget::MasterClient, float, int, bool>;
  using SyncHealthOp = RemoteOperation<"SyncHealthRPC", RemoteSender::Master, RpcTarget::Others, float>;
  using DieOp = RemoteOperation<"Die_RPC", RemoteSender::Master, RpcTarget::All, int, bool>;
  using SetStateOp = RemoteOperation<"SetState_RPC", RemoteSender::Master, RpcTarget::All, State>;
  using RemoteOperations = RemoteOperationList<TakeDamageOp, SyncHealthOp, DieOp, SetStateOp>;

  float maxHealth = 300.0f;        ///< [Limit: > 0]
  float currentHealth = 0.0f;
  std::vector<const AudioClip*> TakeDamageSounds;
  std::vector<const AudioClip*> deathSounds;
  std::vector<const AudioClip*> spawnSounds;
  std::vector<const AudioClip*> destroySounds;
  std::string soundEffectPrefab;   ///< Left behind where the wall stood; empty for none.
  Ref<AudioSource> audioSourceVO;
  Ref<AudioSource> destroyAudioSource;
  bool isDie = false;
  Ref<Collider> plantCollider;
  int coinsReward = 10;
  std::string killNotification;
  State currentState = State::player;
  Ref<IsMinePottedPlantReward> isMinePottedPlantReward;
  Ref<TakeDamageTextScript> takeDamageTextScript;  ///< Its floating numbers; the wall's own when empty.

  static constexpr float kRemovalDelay = 0.3f;

  void TakeDamage(float damage, int damageDealerID, bool isMineDealer);
  void TakeDamage_RPC(float damage, int damageDealerID, bool isMineDealer, const NetworkMessageInfo& info);
  void SyncHealthRPC(float actualHealth);
  void Die_RPC(int damageDealerID, bool isMineDealer);
  void SetState(State newState);
  void SetState_RPC(State newState);
  void SetColorTextDamage(Color color, Color outlineColor, float damage);
  void ReceiveDamage(const DamageHit& hit) override;
  const char* DamageKind() const override { return "wall"; }

  void Awake() override;
  void Start() override;

 private:
  void ApplyDamage(float damage, int damageDealerID, bool isMineDealer);
  void Die(int damageDealerID, bool isMineDealer);
  Routine DeathRoutine(int damageDealerID, bool isMineDealer);
  void PlayRandom(AudioSource* source, const std::vector<const AudioClip*>& clips);
  NetworkView* view() const;
  bool deathStarted_ = false;
};

}  // namespace hw
