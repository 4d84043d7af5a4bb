#pragma once
// The wave director of the garden defence mode: countdown -> wave -> countdown
// for `maxWave` waves, then one evacuation zone. Alone it runs everything
// locally; the room's master client owns the clock, the spawns and the zombie
// count and tells the others by remote calls; the others mirror it and only
// notice wave ends for their own display and the garden's end-of-wave event.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "game/common/NetRole.h"
#include "game/common/RemoteOperation.h"
#include "net/client/RelayCallbacks.h"

namespace hw {

class Text;
class Animator;
class AudioSource;
class AudioClip;
class GardenHealth;
class PotController;
class NetworkView;
class Room;

class ShambletZombieSpawn : public RemoteReceiver, public RelayCallbacks {
 public:
  // ---- Remote operations: all the master's ----
  using StartWaveCooldownOp = RemoteOperation<"RPC_StartWaveCooldown", RemoteSender::Master, RpcTarget::Others>;
  using SyncWaveTimerOp = RemoteOperation<"RPCSyncWaveTimer", RemoteSender::Master, RpcTarget::Others, float>;
  using StartNextWaveOp = RemoteOperation<"RPC_StartNextWave", RemoteSender::Master, RpcTarget::Others>;
  using SyncZombiesOnSceneOp = RemoteOperation<"RPCSyncZombiesOnScene", RemoteSender::Master, RpcTarget::Others, int>;
  using SetMusicClipOp = RemoteOperation<"RPCSetMusicClip", RemoteSender::Master, RpcTarget::All, int>;
  using StartEvocuationOp = RemoteOperation<"StartEvocuation_RPC", RemoteSender::Master, RpcTarget::All, int>;
  using FadeOutOp = RemoteOperation<"RPCFadeOut", RemoteSender::Master, RpcTarget::All>;

  /// Kind of the current wave.
  enum class State { defaultWave = 0, bossWave = 1, challangeWave = 2 };
  enum class Special { pylonade = 0, maraphon = 1 };

  // ---- Tunables ----
  int initialSpawnCount = 10;       ///< Every wave needs this + 1 zombies. [Limit: >= 0]
  int maxWave = 10;                 ///< Waves before evacuation. [Limit: >= 1]
  float initialWaveCooldown = 20.0f;  ///< Seconds on the clock before wave 1. [Limit: >= 0]
  float minWaveCooldown = 13.0f;    ///< Floor of the countdown length. [Limit: >= 0]
  float minDelay = 0.5f;            ///< Shortest pause between two spawns. [Limit: >= 0]
  float maxDelay = 1.5f;            ///< Longest pause between two spawns. [Limit: >= minDelay]
  float fadeDuration = 2.0f;        ///< Length of a music fade. [Limit: > 0]

  // ---- Links set by the scene ----
  std::vector<Ref<Transform>> spawnPositions;
  /// Template names; slots 0..4 are used, slot 0 is the basic zombie.
  std::vector<std::string> zombiePrefabs;
  std::vector<Ref<GameObject>> mainSpawnPoses;
  std::vector<Ref<GameObject>> startWaveObjs;
  Ref<Text> timerText;
  Ref<Text> waveText;
  Ref<Text> waveNameText;
  Ref<Animator> waveAnimator;  ///< Triggers "FirstWave" and "StartDefWave".
  Ref<GameObject> timeObj;
  Ref<GameObject> currentWaveObj;
  Ref<GameObject> modeCanvas;  ///< The garden mode's canvas, switched on at start.
  Ref<GameObject> perfectWaveObj;
  Ref<GameObject> evoUIHolderObj;
  Ref<AudioSource> waveSource;
  const AudioClip* firstWave = nullptr;
  const AudioClip* newWave = nullptr;
  Ref<AudioSource> tickSource;
  Ref<AudioSource> melodySourse;
  std::vector<const AudioClip*> melodyClips;
  std::vector<Ref<GameObject>> evoZones;

  // ---- Run-time state ----
  int currentWave = 0;          ///< The wave that runs or ran last; maxWave + 1 once all are cleared.
  int needZombie = 0;           ///< Zombies the current spawn run has still to make.
  int zombieOnSceneCount = 0;   ///< Live zombies the wave waits for. [Limit: >= 0]
  bool isSpawning = false;
  bool isInCooldown = false;
  bool isCanEndWave = false;
  bool isEvoState = false;
  int currentEvo = -1;
  float currentWaveCooldown = 0.0f;
  float waveTimer = 0.0f;
  State stateWave = State::defaultWave;
  bool isSpecialWave = false;
  int currentZombieForSpawn = 0;
  std::vector<PotController*> plantSystems;
  Ref<GardenHealth> gardenHealth;

  // ---- Lifecycle ----
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // ---- Interface ----
  void StartWaveCooldown();
  void RPC_StartWaveCooldown();
  void StartNextWave();
  void RPC_StartNextWave();
  /// A zombie of the wave died (heard on every client as the match fact ZombieDied).
  void OnZombieDied();
  void RPCSyncZombiesOnScene(int count);
  void RPCSyncWaveTimer(float serverTime);
  void RPCSetMusicClip(int clipIndex);
  void RequestRandomValueZone();
  void StartEvocuation_RPC(int numberEvoZone);
  void StartEvocuation_Offline(int numberEvoZone);
  void FadeIn();
  void FadeOut();
  void RPCFadeOut();
  void FindAllPotControllers();
  void DisplayTime(float time);
  void SpawnZombie();
  void FadeAudio(float startVolume, float targetVolume, float duration);
  /// A new master takes the director's view over.
  void OnMasterClientSwitched(Player& newMasterClient) override;

  /// The template slot of a kind roll in 0..99 (waves 2 and later).
  static int SlotForRoll(int roll);
  /// The countdown label for `time` seconds left: ":07" for 7.9.
  static std::string CountdownLabel(float time);
  int CalculateZombiesForWave() const { return initialSpawnCount + 1; }
  /// Which role this client plays now.
  NetRole role() const;
  /// True while a non-master client's countdown waits for the master's clock.
  bool isWaitingForMasterTimer() const { return waitingForMasterTimer_; }

  /// Room properties of the master's director, written by the master alone
  /// (the relay refuses them from anyone else): what a client that joins
  /// later, and may become master at any moment, takes the match from.
  /// kStateKey: int array {currentWave, phase, zombieOnSceneCount, needZombie, currentEvo};
  /// kClockKey: the relay's time at which the running countdown's clock runs out.
  static constexpr const char* kStateKey = "WaveDirector";
  static constexpr const char* kClockKey = "WaveClockEnd";
  enum class Phase { countdown = 0, spawning = 1, clearing = 2, allCleared = 3 };
  /// The master, before its garden (and so the director) starts: the
  /// director's room properties become its alone, cleared of whatever another
  /// client wrote there before.
  static void ClaimRoomState(Room& room);
  /// A mirror that the master's state in the room has run ahead of (a call
  /// lost while its director was not yet running) takes it over.
  void OnRoomPropertiesUpdate(const Properties& propertiesThatChanged) override;

 private:
  Routine WaveCooldownRoutine();
  Routine SpawnZombiesRoutine();
  Routine DisablePerfectWave();
  Routine DisableStartObjs();
  Routine FadeAudioRoutine(float startVolume, float targetVolume, float duration);
  void CheckWaveState();
  void ChooseSpecialWave();
  void CheckEndOfWave();
  void RaiseEndOfWaveOnce();
  void BeginClock();
  void ChooseMusicClip();
  void SetMusicClip(int clipIndex);
  void SpawnAt(const std::string& templateName, int slot, const Transform& point);
  void SyncZombieCount();
  /// The master: writes the director's state into the room.
  void PublishState(std::optional<double> clockEnd = std::nullopt);
  Phase CurrentPhase() const;
  /// A client that joins a running match: takes the master's state from the room.
  bool AdoptRoomState();
  double ClockEndFromNow() const;
  /// A new master whose director runs none of the match's steps starts from the room's state.
  void ResumeIfIdle();
  void RecordCountdown();
  void RecordArrivedZombies();
  NetworkView* view() const;
  int zombieDiedListener_ = 0;

  RoutineHandle countdown_;
  bool hasMasterTimer_ = false;        ///< The master's clock for the coming countdown has arrived.
  bool waitingForMasterTimer_ = false;
  float joinedLead_ = -1.0f;           ///< Lead left of the master's countdown this client joined in.
  bool clockRanOut_ = false;           ///< A mirror's countdown ran out; the master's start of the wave is due.
  int endOfWaveRaisedFor_ = -1;        ///< Wave whose end-of-wave event this client has raised.
  std::set<int> recordedZombieViews_;  ///< Zombies of the master whose spawn this client has recorded.

 public:
  /// Every operation above with its receiver: registered in Awake, checked by the tests.
  using RemoteOperations = RemoteReceivers<
                                           ReceivedBy<StartWaveCooldownOp, &ShambletZombieSpawn::RPC_StartWaveCooldown>,
                                           ReceivedBy<SyncWaveTimerOp, &ShambletZombieSpawn::RPCSyncWaveTimer>,
                                           ReceivedBy<StartNextWaveOp, &ShambletZombieSpawn::RPC_StartNextWave>,
                                           ReceivedBy<SyncZombiesOnSceneOp, &ShambletZombieSpawn::RPCSyncZombiesOnScene>,
                                           ReceivedBy<SetMusicClipOp, &ShambletZombieSpawn::RPCSetMusicClip>,
                                           ReceivedBy<StartEvocuationOp, &ShambletZombieSpawn::StartEvocuation_RPC>,
                                           ReceivedBy<FadeOutOp, &ShambletZombieSpawn::RPCFadeOut>>;
};

}  // namespace hw
