#pragma once
// Hit points of every computer-driven zombie: damage under the master's
// authority, headgear stages, loose limbs, the kind of kill and its reward,
// and the death (pose, shrink, removal), raised as the match fact ZombieDied
// that the wave director counts.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "game/common/DamageReceiver.h"
#include "game/common/RemoteOperation.h"
#include "game/common/RewardEvents.h"

namespace hw {

class Animator;
class Collider;
class IsMinePottedPlantReward;
class MasterSwitchHook;
class NetworkView;
class Rigidbody;
class ShambletZombie;
class TakeDamageTextScript;
struct NetworkMessageInfo;

class ZombieHealth : public RemoteReceiver, public DamageReceiver {
 public:
  /// Who hit the zombie last.
  enum class State { playerPlant = 0, pottedPlant = 1 };

  // ---- Remote operations ----
  /// A hit from any client, applied by the master.
  using TakeDamageOp = RemoteOperation<"TakeDamageRPC", RemoteSender::Anyone, RpcTarget::MasterClient, float, Vector3, int>;
  using SyncHealthOp = RemoteOperation<"SyncHealthRPC", RemoteSender::Master, RpcTarget::Others, float>;
  using DieOp = RemoteOperation<"Die_RPC", RemoteSender::Master, RpcTarget::All, int>;
  /// The attacker's kind, which decides a kill's reward: the master's to set,
  /// from its own hits and from the client each requested hit came from.
  using SetStateOp = RemoteOperation<"SetState_RPC", RemoteSender::Master, RpcTarget::All, State>;
  using StartBeingEatenOp = RemoteOperation<"StartBeingEaten_RPC", RemoteSender::Master, RpcTarget::All, int, int>;
  /// A client's newspaper shield broke; buffered for later joiners.
  using NewsPaperLostOp = RemoteOperation<"RPCNewsPaperLost", RemoteSender::Anyone, RpcTarget::AllBuffered>;

  // ---- Health ----
  float maxHealth = 50.0f;      ///< Base health; headgear adds to it at start. [Limit: > 0]
  float currentHealth = 0.0f;

  // ---- Headgear ----
  bool isHaveHat = false;
  /// Stage thresholds, highest first; entry 2 is also the headgear's added health.
  std::array<float, 3> hatObjectHealth{0.0f, 0.0f, 0.0f};
  std::vector<Ref<GameObject>> hatStats;  ///< One look per stage, one active at a time; index 2 is intact.
  Ref<GameObject> hatObject;
  Ref<Rigidbody> hatRigid;
  Ref<Transform> hatPosition;   ///< Holder detached from the zombie when the headgear is knocked off.
  float hatForce = 8.0f;
  float upwardForceRatio = 0.5f;
  float randomSpread = 0.3f;    ///< [Limit: >= 0]

  // ---- Loose parts (templates by name) ----
  bool isHaveHead = false;
  bool canSpawnHead = true;
  Ref<GameObject> headObj;
  std::string headPrefab;
  Ref<Transform> headSpawnPos;
  Ref<Collider> headPosColider;

  bool isHaveArm = false;
  bool isHaveThisArm = true;
  Ref<GameObject> armObj;
  std::string armPrefab;
  Ref<Transform> armSpawnPos;
  Ref<Collider> armPosColider;

  bool isHaveFlag = false;
  Ref<Transform> flagObjectPos;
  std::string flagObjectPrefab;
  Ref<Transform> flagObjectSpawnPos;

  bool isHaveArmourObject = false;
  Ref<GameObject> armourObject;
  std::string destroyArmourParticles;

  // ---- Body ----
  std::vector<Ref<Rigidbody>> rigidbodies;
  std::vector<Ref<Collider>> colliders;
  std::vector<Ref<Collider>> bodyParts;
  Ref<Transform> hipsForDieScale;
  Ref<Animator> animator;
  std::vector<std::string> painTriggers;
  std::vector<std::string> deathAnims;

  // ---- Flags ----
  bool isAlive = true;          ///< Cleared once the death is decided.
  bool isGremlet = false;       ///< The small zombie that blows itself up.
  bool canBeEaten = true;
  bool isHasMarker = false;

  // ---- Reward ----
  int coinsReward = 10;
  std::string killNotification;
  State currentState = State::playerPlant;
  Ref<IsMinePottedPlantReward> isMinePottedPlantReward;

  // ---- Links ----
  Ref<ShambletZombie> shambletZombie;
  Ref<TakeDamageTextScript> takeDamageTextScript;  ///< Its floating numbers; the zombie's own when empty.

  // ---- Interface ----
  /// Health above zero. (Hides Object::IsAlive; ask a Ref whether the component still exists.)
  bool IsAlive() const { return currentHealth > 0.0f; }
  /// True once the death has started on this client: nothing may move the body any more.
  bool isDying() const { return isDying_ || isRemoved_; }
  float hpWithOutArmor() const { return hpWithOutArmor_; }

  /// A shot counts twice (the weapons' damage values are tuned to two requests
  /// per direct hit); blasts, particles and bites once. Every hit but a bite
  /// shows its damage number.
  void ReceiveDamage(const DamageHit& hit) override;
  const char* DamageKind() const override { return "zombie"; }

  void TakeDamage(float damage, Vector3 hitPoint, int damageDealerID);
  void TakeDamageRPC(float damage, Vector3 hitPoint, int damageDealerID, const NetworkMessageInfo& info);
  void SyncHealthRPC(float actualHealth);
  void TakeDamageOffline(float damage, Vector3 hitPoint, int damageDealerID);

  void Die(int damageDealerID);
  void Die_RPC(int damageDealerID);
  void DieTypeOfZombie(int damageDealerID);
  void DieOffline(int damageDealerID);

  void SetState(State newState);
  void SetState_RPC(State newState);
  void SetState_Offline(State newState);

  void StartBeingEaten(Transform* gulpetTransform, int damageDealerID);
  /// The devouring hero travels as its network view id.
  void StartBeingEaten_RPC(int gulpetViewID, int damageDealerID);
  void StartBeingEaten_Offline(Transform* gulpetTransform, int damageDealerID);
  void PlayDefendAnimation();

  void SetColorTextDamage(Color color, Color outlineColor, float damage);
  /// Another client's newspaper broke: break this client's copy too.
  void RPCNewsPaperLost();

  void DestroyZombie();
  void LoseHead();
  void LoseArm();
  void LoseFlag();
  void LoseHat(Vector3 hitPoint);
  void RagdollEvent();
  Routine EnableRagdoll();

  ZombieHealth();
  ~ZombieHealth() override;
  void Awake() override;
  void Start() override;

 private:
  Routine DieAnim();
  Routine EatRoutine(Vector3 targetPosition, Quaternion targetRotation, int damageDealerID);
  /// Every client writes the swallow down as its being-eaten sequence starts there.
  void RecordDevour(int gulpetViewID);
  void BeginDeath(int damageDealerID, int coinsPaid, const std::string& notice);
  void RunGremletRemoval(int damageDealerID);
  void RunBodyDeath(int damageDealerID);
  void ShowHatStage(int stage);
  void ThrowLoosePart(const std::string& templateName, Transform* spawnPos, float upward);
  void PlayDeathSound();
  void StopBody();
  bool IsPayingZombie() const;
  NetworkView* view() const;

  float hpWithOutArmor_ = 0.0f;
  bool isDying_ = false;        ///< The death has started (the `_isDying` flag).
  bool isRemoved_ = false;      ///< The small zombie's removal ran; it counts its death once.
  int hatStage_ = 2;
  /// A mirror whose death is over waits for the master's destroy; it destroys the zombie itself should it become
  /// the master first (the old one went with the destroy unsent).
  std::unique_ptr<MasterSwitchHook> destroyAsMaster_;

 public:
  /// Every operation above with its receiver: registered in Awake, checked by the tests.
  using RemoteOperations = RemoteReceivers<ReceivedBy<TakeDamageOp, &ZombieHealth::TakeDamageRPC>,
                                           ReceivedBy<SyncHealthOp, &ZombieHealth::SyncHealthRPC>,
                                           ReceivedBy<DieOp, &ZombieHealth::Die_RPC>,
                                           ReceivedBy<SetStateOp, &ZombieHealth::SetState_RPC>,
                                           ReceivedBy<StartBeingEatenOp, &ZombieHealth::StartBeingEaten_RPC>,
                                           ReceivedBy<NewsPaperLostOp, &ZombieHealth::RPCNewsPaperLost>>;
};

/// The kill reward for a paying zombie, by who hit it last.
struct KillReward {
  int coins = 0;
  std::string notice;
};
KillReward KillRewardFor(ZombieHealth::State lastHitBy);

/// Headgear stage for `health`: 2 at or above thresholds[0], 1 at or above
/// thresholds[1], 0 at or above thresholds[2], else `current`.
int HatStageFor(float health, const std::array<float, 3>& thresholds, int current);

}  // namespace hw
