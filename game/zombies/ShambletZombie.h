#pragma once
// The behaviour of a computer-driven zombie: picks the garden, a potted plant,
// a hero or a wall by distance, steers its navigation agent there (walking to
// far targets, running within `runDistanceThreshold`), turns its body, drives
// the locomotion animation, plays idle sounds and starts attacks. Only the
// master client (or the lone client) runs it; other clients see the zombie
// through the view's transform and animator streams.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector3.h"
#include "game/common/RemoteOperation.h"

namespace hw {

class Animator;
class AudioClip;
class AudioSource;
class GameObject;
class GremletAttackScript;
class MasterSwitchHook;
class NavMeshAgent;
class ZombieAttackScript;
class ZombieHealth;

class ShambletZombie : public RemoteReceiver {
 public:
  using TauntOp = RemoteOperation<"Taunt_RPC", RemoteSender::Master, RpcTarget::All>;

  ShambletZombie();
  ~ShambletZombie() override;

  // ---- Tunables ----
  float moveSpeed = 2.0f;             ///< Base agent speed. [Limit: >= 0]
  float maxMoveSpeed = 2.0f;          ///< Speed that reads as 1.0 in the locomotion blend. [Limit: > 0]
  float walkingMultipiller = 1.0f;    ///< 1 running, 0.25 walking.
  float moveMultipiller = 1.0f;
  float frozenMultipiller = 1.0f;
  float goopMultipiller = 1.0f;
  float flagMultipiller = 1.0f;
  float attackRange = 1.5f;           ///< [Limit: > 0.1]
  float attackCooldown = 1.0f;        ///< Seconds between two attack starts. [Limit: >= 0]
  float plantViewDistance = 45.0f;
  float playerViewDistance = 45.0f;
  float bulwixViewDistance = 40.0f;
  float threatViewDistance = 20.0f;
  float runDistanceThreshold = 45.0f;
  /// Seconds without any target before the zombie heads for the nearest hero (or
  /// plant) wherever it is, walking as to any far target. [Limit: >= 0]
  float strayAfter = 10.0f;
  float faceRotateSpeed = 8.0f;
  float idleSoundInterval = 5.0f;
  float timeToSpawn = 1.8f;
  bool isCanRotate = true;
  bool isCanMove = true;
  bool isCanMoveFromFrozen = true;
  bool isGremletExploder = false;
  bool isHaveSpawnAnim = false;
  bool isHaveAngryTaunt = false;
  /// The animator state whose clip sets how long a taunt keeps the zombie still.
  static constexpr const char* kTauntState = "Taunt";

  // ---- Links ----
  Ref<NavMeshAgent> agent;
  Ref<Animator> animator;
  Ref<AudioSource> audioSource;
  std::vector<const AudioClip*> spawnSounds;
  std::vector<const AudioClip*> idleSounds;
  std::vector<std::string> spawnAnimations;  ///< Animator triggers.
  std::string spawnEffectPrefab;             ///< Template name; empty for none.
  Ref<ZombieHealth> zombieHealth;
  Ref<ZombieAttackScript> attackScript;
  Ref<GremletAttackScript> gremletAttackScript;

  // ---- Run-time state ----
  Ref<GameObject> target;
  Ref<GameObject> threatTarget;
  float lastTargetSearchTime = 0.0f;
  float lastThreatSearchTime = 0.0f;
  float nextIdleSoundTime = 0.0f;
  Vector3 previousPosition;
  bool isDead = false;       ///< Set once the zombie starts dying; recovery never clears it then.
  bool isInitialized = false;
  bool isRecovering = false;
  int recoveryAttempts = 0;

  // ---- Interface ----
  void Taunt();
  void Taunt_RPC();
  void Taunt_Offline();
  void SetSpeed();
  void Walking();
  void Run();
  /// Picks the target now and sends the agent to it.
  void ChooseTarget();
  /// The last resort: the first garden, plant or hero, at any distance.
  void ForceFindAnyTarget();
  Routine RecoverZombie();
  /// Starts RecoverZombie unless a recovery already runs (a new master may ask twice).
  void StartRecovery();
  /// Switches the behaviour and its agent off on this client.
  void SwitchOff();
  /// True while this client may drive the zombie: alone or master, and not dying.
  bool ShouldDrive() const;
  /// How far this zombie's hit has to reach to `point` (ZombieReachDistance, its agent's height tall).
  float ReachDistanceTo(Vector3 point) const;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:

  void Initialize();
  void UpdateLocomotion();
  void UpdateIdleSound();
  void UpdateThreat();
  bool UpdateAttack();
  void FaceTowards(Vector3 point);
  void FaceMovement();
  void SendAgentTo(GameObject* goal);
  /// With nothing in sight for `strayAfter` seconds: the nearest hero or plant anywhere.
  GameObject* StrayTarget();
  void StopAgent();
  void ResetForRecovery();
  void OnMasterSwitched();
  bool IsDying() const;
  Routine SpawnAnimation();
  Routine TauntAnim();

  std::unique_ptr<MasterSwitchHook> masterSwitch_;
  RoutineHandle spawnRoutine_;
  RoutineHandle tauntRoutine_;
  RoutineHandle recoverRoutine_;
  float noTargetSince_ = -1.0f;  ///< When the zombie last found nothing in sight; -1 while it has.
  float locomotionX_ = 0.0f;  ///< Blend values last written to the animator.
  float locomotionY_ = 0.0f;

 public:
  /// Every operation above with its receiver: registered in Awake, checked by the tests.
  using RemoteOperations = RemoteReceivers<ReceivedBy<TauntOp, &ShambletZombie::Taunt_RPC>>;
};

}  // namespace hw
