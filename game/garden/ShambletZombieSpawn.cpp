#include "game/garden/ShambletZombieSpawn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/World.h"
#include "game/common/MatchEvents.h"
#include "game/common/PotSpawner.h"
#include "game/common/Presentation.h"
#include "game/garden/GardenHealth.h"
#include "game/trace/MatchTrace.h"
#include "net/client/Player.h"
#include "net/client/RelayClient.h"
#include "net/client/Room.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {

constexpr float kCountdownLead = 2.0f;        ///< The clock stands still this long at every countdown start.
constexpr float kPerfectWaveBannerTime = 2.0f;
constexpr float kStartObjectsTime = 3.4f;
constexpr float kCooldownStep = 0.5f;         ///< Each wave shortens the next countdown by this much.
constexpr float kMusicVolume = 0.8f;
constexpr int kRollCount = 100;
constexpr int kMostZombiesInTheRoomState = 100000;  ///< A larger count in the room is no count.

void SetAllActive(const std::vector<Ref<GameObject>>& objects, bool on) {
  for (const auto& g : objects) SetObjectActive(g.get(), on);
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void ShambletZombieSpawn::Awake() {
  world().SetInstance<ShambletZombieSpawn>(this);
  Ref<ShambletZombieSpawn> self(this);
  zombieDiedListener_ = world().Local<MatchEvents>().ZombieDied.Add([self](const MatchFact&) {
    if (self) self->OnZombieDied();
  });
  RemoteOperations::ReceiveAll(view(), this);
}

void ShambletZombieSpawn::Start() {
  SetAllActive(mainSpawnPoses, true);
  SetObjectActive(modeCanvas.get(), true);
  SetObjectActive(timeObj.get(), false);
  SetObjectActive(currentWaveObj.get(), false);
  SetObjectActive(perfectWaveObj.get(), false);
  SetObjectActive(evoUIHolderObj.get(), false);
  SetAllActive(startWaveObjs, false);
  SetLabelObjectActive(waveText.get(), true);
  SetLabelObjectActive(timerText.get(), true);

  currentWaveCooldown = initialWaveCooldown;
  FindAllPotControllers();

  switch (role()) {
    case NetRole::Alone:
      StartWaveCooldown();
      break;
    case NetRole::Master:
      zombieOnSceneCount = 0;
      StartWaveCooldown();
      StartWaveCooldownOp::Send(view());
      break;
    case NetRole::Other:
      // A client that joins a running match starts from the master's state;
      // one there from the start finds none yet and waits for the master's calls.
      AdoptRoomState();
      break;
  }
  gardenHealth = world().FindObjectOfType<GardenHealth>(true);
}

void ShambletZombieSpawn::Update() { CheckEndOfWave(); }

void ShambletZombieSpawn::OnDestroy() {
  if (auto* facts = world().TryLocal<MatchEvents>()) facts->ZombieDied.Remove(zombieDiedListener_);
  if (world().Instance<ShambletZombieSpawn>() == this) world().SetInstance<ShambletZombieSpawn>(nullptr);
}

void ShambletZombieSpawn::OnMasterClientSwitched(Player& newMasterClient) {
  if (!newMasterClient.IsLocal()) return;
  // Acts as master at the next decision of its own routines from here on.
  if (NetworkView* v = view()) v->RequestOwnership();
  ResumeIfIdle();
}

void ShambletZombieSpawn::ResumeIfIdle() {
  if (!isActiveAndEnabled() || isEvoState) return;
  if (countdown_ || isSpawning || isCanEndWave || currentWave > maxWave) return;  // A routine of its own goes on.
  if (clockRanOut_) {
    // Its copy of the old master's clock ran out before the old master's start of the wave came.
    StartNextWaveOp::Send(view());
    StartNextWave();
    return;
  }
  // It never heard the old master's start (or joined before the room held
  // any state): the room's state, or the first countdown, carries it on.
  if (!AdoptRoomState()) StartWaveCooldown();
  PublishState();
}

bool ShambletZombieSpawn::AdoptRoomState() {
  Room* room = world().Local<RelayClient>().CurrentRoom();
  if (!room) return false;
  const Properties& props = room->CustomProperties();
  const auto it = props.find(kStateKey);
  if (it == props.end()) return false;
  const net::IntArray* state = it->second.get_if<net::IntArray>();
  const auto valid = [&](int v, int lo, int hi) { return v >= lo && v <= hi; };
  if (!state || state->size() != 5 || !valid((*state)[0], 0, maxWave + 1) || !valid((*state)[1], 0, 3) ||
      !valid((*state)[2], 0, kMostZombiesInTheRoomState) || !valid((*state)[3], 0, kMostZombiesInTheRoomState) ||
      !valid((*state)[4], -1, static_cast<int>(evoZones.size()) - 1)) {
    log().Warning(std::string("ShambletZombieSpawn: room property ") + kStateKey + " is not a director state, ignored");
    return false;
  }
  const Phase phase = static_cast<Phase>((*state)[1]);
  currentWave = (*state)[0];
  zombieOnSceneCount = (*state)[2];
  needZombie = (*state)[3];
  // Each wave started so far shortened the next countdown.
  currentWaveCooldown = initialWaveCooldown;
  for (int w = 0; w < currentWave; ++w) currentWaveCooldown = std::max(minWaveCooldown, currentWaveCooldown - kCooldownStep);
  // The waves before this client came are not its to reward.
  endOfWaveRaisedFor_ = currentWave;
  world().Local<MatchTrace>().Record("director_joined", {{"wave", currentWave}, {"phase", static_cast<int>(phase)}});
  // Whatever this client's own countdown was waiting for has passed.
  if (countdown_) {
    StopCoroutine(countdown_);
    countdown_ = {};
  }
  isInCooldown = waitingForMasterTimer_ = clockRanOut_ = false;
  switch (phase) {
    case Phase::countdown: {
      // The master's clock, as far as it has run: its standing lead first, then the countdown.
      double left = kCountdownLead + currentWaveCooldown;
      if (const auto clock = props.find(kClockKey); clock != props.end()) {
        if (const double* end = clock->second.get_if<double>(); end && std::isfinite(*end)) {
          left = std::clamp(*end - world().Local<RelayClient>().ServerTime(), 0.0, left);
        }
      }
      joinedLead_ = static_cast<float>(std::max(0.0, left - currentWaveCooldown));
      waveTimer = static_cast<float>(left) - joinedLead_;
      hasMasterTimer_ = true;
      StartWaveCooldown();
      break;
    }
    case Phase::spawning:
      SetObjectActive(currentWaveObj.get(), true);
      SetLabel(waveText.get(), "wave " + std::to_string(currentWave));
      isSpawning = true;
      isCanEndWave = false;
      StartCoroutine(SpawnZombiesRoutine());  // The master's remaining spawns, made here if it becomes master.
      break;
    case Phase::clearing:
      SetObjectActive(currentWaveObj.get(), true);
      SetLabel(waveText.get(), "wave " + std::to_string(currentWave));
      isCanEndWave = true;
      break;
    case Phase::allCleared:
      currentWave = maxWave + 1;
      break;
  }
  if ((*state)[4] >= 0) StartEvocuation_Offline((*state)[4]);
  return true;
}

void ShambletZombieSpawn::ClaimRoomState(Room& room) {
  room.SetMasterOnlyProperties({{kStateKey, NetValue()}, {kClockKey, NetValue()}});
}

void ShambletZombieSpawn::OnRoomPropertiesUpdate(const Properties& propertiesThatChanged) {
  if (role() != NetRole::Other || !isActiveAndEnabled()) return;
  const auto it = propertiesThatChanged.find(kStateKey);
  if (it == propertiesThatChanged.end()) return;
  // The master's calls come before the state it writes after them, so a
  // mirror that heard them is level with it here. Its last wave's end it
  // notices itself, even when the master's cleared state comes first.
  const net::IntArray* state = it->second.get_if<net::IntArray>();
  if (!state || state->empty() || std::min((*state)[0], maxWave) <= currentWave) return;
  AdoptRoomState();
}

ShambletZombieSpawn::Phase ShambletZombieSpawn::CurrentPhase() const {
  if (currentWave > maxWave) return Phase::allCleared;
  if (isInCooldown || countdown_ || currentWave == 0) return Phase::countdown;
  return isSpawning ? Phase::spawning : Phase::clearing;
}

void ShambletZombieSpawn::PublishState(std::optional<double> clockEnd) {
  if (role() != NetRole::Master) return;
  Room* room = world().Local<RelayClient>().CurrentRoom();
  if (!room) return;
  Properties changed{{kStateKey, NetValue(net::IntArray{currentWave, static_cast<int>(CurrentPhase()), zombieOnSceneCount,
                                                    needZombie, isEvoState ? currentEvo : -1})}};
  if (clockEnd) changed.emplace(kClockKey, NetValue(*clockEnd));
  room->SetMasterOnlyProperties(changed);
}

double ShambletZombieSpawn::ClockEndFromNow() const {
  return world().Local<RelayClient>().ServerTime() + kCountdownLead + waveTimer;
}

NetRole ShambletZombieSpawn::role() const { return RoleOf(world()); }

NetworkView* ShambletZombieSpawn::view() const { return GetComponent<NetworkView>(); }

// ---------------------------------------------------------------- countdown

void ShambletZombieSpawn::StartWaveCooldown() {
  if (countdown_) StopCoroutine(countdown_);
  waitingForMasterTimer_ = false;
  countdown_ = StartCoroutine(WaveCooldownRoutine());
}

void ShambletZombieSpawn::RPC_StartWaveCooldown() {
  StartWaveCooldown();
}

Routine ShambletZombieSpawn::WaveCooldownRoutine() {
  SetAllActive(mainSpawnPoses, true);
  isSpecialWave = false;
  FindAllPotControllers();
  currentZombieForSpawn = 0;
  isInCooldown = true;
  // The wave's end has been noticed: a mirror whose clock runs out before the
  // master starts the next wave must not take the empty field for a new end.
  isCanEndWave = false;
  switch (role()) {
    case NetRole::Master:
      // A master that took the match over mid-countdown keeps the clock it had.
      if (!hasMasterTimer_) waveTimer = currentWaveCooldown;
      SyncWaveTimerOp::Send(view(), waveTimer);
      PublishState(ClockEndFromNow());
      break;
    case NetRole::Alone:
      waveTimer = currentWaveCooldown;
      break;
    case NetRole::Other:
      // A mirror's own spawn run may end long before the master's: the wave is
      // over only once the master's clock for the next countdown arrives.
      if (!hasMasterTimer_) {
        waitingForMasterTimer_ = true;
        co_await WaitUntil([this] { return hasMasterTimer_ || role() != NetRole::Other; });
        waitingForMasterTimer_ = false;
        if (!hasMasterTimer_) BeginClock();
      }
      break;
  }

  // A client that joined mid-countdown stands only for what is left of the master's lead.
  co_await WaitForSeconds(joinedLead_ >= 0.0f ? joinedLead_ : kCountdownLead);
  joinedLead_ = -1.0f;

  SetObjectActive(currentWaveObj.get(), false);
  SetObjectActive(timeObj.get(), true);
  if (currentWave == 0) SetAnimatorTrigger(waveAnimator.get(), "FirstWave");
  else RaiseEndOfWaveOnce();
  StartCoroutine(DisablePerfectWave());
  RecordCountdown();

  while (waveTimer > 0.0f) {
    const float before = waveTimer;
    waveTimer -= world().time().deltaTime;
    if (std::ceil(before) > std::ceil(waveTimer) && tickSource) PlayAudio(tickSource.get());
    co_await NextFrame();
  }
  waveTimer = 0.0f;
  isInCooldown = false;
  hasMasterTimer_ = false;
  countdown_ = {};
  clockRanOut_ = role() == NetRole::Other;

  switch (role()) {
    case NetRole::Alone:
      StartNextWave();
      break;
    case NetRole::Master:
      // Told first, so the mirrors count this wave's first zombie, which
      // reaches them with the wave's first spawn, as part of this wave.
      StartNextWaveOp::Send(view());
      StartNextWave();
      break;
    case NetRole::Other:
      break;  // The master's RPC_StartNextWave starts the wave here.
  }
}

void ShambletZombieSpawn::BeginClock() {
  // This client became the master (or left the room) while waiting for the
  // old master's clock: it runs the countdown it would have sent itself.
  waveTimer = currentWaveCooldown;
  if (role() == NetRole::Master) {
    SyncWaveTimerOp::Send(view(), waveTimer);
    PublishState(ClockEndFromNow());
  }
}

void ShambletZombieSpawn::RaiseEndOfWaveOnce() {
  if (endOfWaveRaisedFor_ == currentWave) return;
  endOfWaveRaisedFor_ = currentWave;
  if (gardenHealth) gardenHealth->EventEndWave();
}

void ShambletZombieSpawn::RecordCountdown() {
  world().Local<MatchTrace>().Record("countdown", {{"wave", currentWave + 1}, {"seconds", waveTimer}});
}

Routine ShambletZombieSpawn::DisablePerfectWave() {
  co_await WaitForSeconds(kPerfectWaveBannerTime);
  SetObjectActive(perfectWaveObj.get(), false);
}

void ShambletZombieSpawn::RPCSyncWaveTimer(float serverTime) {
  if (!std::isfinite(serverTime) || serverTime < 0.0f) {
    log().Warning("RPCSyncWaveTimer refused: " + std::to_string(serverTime) + " is not a countdown length");
    return;
  }
  waveTimer = serverTime;
  hasMasterTimer_ = true;
}

void ShambletZombieSpawn::DisplayTime(float time) {
  SetLabel(timerText.get(), CountdownLabel(time));
  SetLabel(waveText.get(), "WAVE " + std::to_string(currentWave + 1));
}

std::string ShambletZombieSpawn::CountdownLabel(float time) {
  const float inMinute = std::fmod(time, 60.0f);
  const int seconds = std::isfinite(inMinute) ? std::max(0, static_cast<int>(std::floor(inMinute))) : 0;
  char buf[16];
  std::snprintf(buf, sizeof buf, ":%02d", seconds);
  return buf;
}

// ---------------------------------------------------------------- waves

void ShambletZombieSpawn::StartNextWave() {
  // A clock that came before a wave started was the countdown's before it.
  hasMasterTimer_ = false;
  clockRanOut_ = false;
  if (currentWave >= maxWave) {
    isSpawning = false;
    return;
  }
  SetObjectActive(timeObj.get(), false);
  SetObjectActive(currentWaveObj.get(), true);
  currentWave += 1;
  world().Local<MatchTrace>().Record("wave_start", {{"wave", currentWave}});

  SetAnimatorTrigger(waveAnimator.get(), "StartDefWave");
  isSpawning = true;
  isCanEndWave = false;
  SetLabel(waveText.get(), "wave " + std::to_string(currentWave));
  if (waveSource) PlayAudio(waveSource.get(), currentWave == 1 ? firstWave : newWave);
  SetAllActive(startWaveObjs, true);

  needZombie = CalculateZombiesForWave();
  zombieOnSceneCount = 0;
  CheckWaveState();
  FadeAudio(0.0f, kMusicVolume, fadeDuration);
  currentWaveCooldown = std::max(minWaveCooldown, currentWaveCooldown - kCooldownStep);
  StartCoroutine(DisableStartObjs());
  PublishState();
}

void ShambletZombieSpawn::RPC_StartNextWave() {
  // The master's clock has run out; a mirror's own copy, late by the
  // message's travel, has nothing left to show.
  if (countdown_) {
    StopCoroutine(countdown_);
    countdown_ = {};
    isInCooldown = false;
    waitingForMasterTimer_ = false;
    hasMasterTimer_ = false;
    waveTimer = 0.0f;
  }
  StartNextWave();
}

void ShambletZombieSpawn::CheckWaveState() {
  if (currentWave <= 3) stateWave = State::defaultWave;
  switch (stateWave) {
    case State::defaultWave:
      StartCoroutine(SpawnZombiesRoutine());
      if (currentWave == 1) SetLabel(waveText.get(), "THE ZOMBIES ARE COMING");
      else SetLabel(waveNameText.get(), "WAVE " + std::to_string(currentWave));
      if (isSpecialWave) ChooseSpecialWave();
      break;
    case State::challangeWave:
      StartCoroutine(SpawnZombiesRoutine());
      break;
    case State::bossWave:
      break;
  }
}

void ShambletZombieSpawn::ChooseSpecialWave() {
  switch (world().random().RangeInclusive(1, 4)) {
    case 1:
      SetLabel(waveNameText.get(), "SPECIAL WAVE - PYLONADE");
      log().Info("Pylonade");
      currentZombieForSpawn = 1;
      break;
    case 2:
      SetLabel(waveNameText.get(), "SPECIAL WAVE - MARATHON");
      log().Info("Marathon");
      currentZombieForSpawn = 0;
      break;
    default:
      break;
  }
  StartCoroutine(SpawnZombiesRoutine());
}

Routine ShambletZombieSpawn::DisableStartObjs() {
  co_await WaitForSeconds(kStartObjectsTime);
  SetAllActive(startWaveObjs, false);
}

Routine ShambletZombieSpawn::SpawnZombiesRoutine() {
  int count = needZombie;
  while (count > 0) {
    SpawnZombie();
    --count;
    --needZombie;
    PublishState();
    co_await WaitForSeconds(world().random().Range(minDelay, maxDelay));
  }
  isSpawning = false;
  isCanEndWave = true;
  PublishState();
}

int ShambletZombieSpawn::SlotForRoll(int roll) {
  struct Band {
    int last;  ///< Highest roll of the band.
    int slot;
  };
  // Rolls 11, 28 and 46 fall to the basic zombie, not to a neighbouring slot.
  static constexpr Band kBands[] = {{10, 2}, {11, 0}, {27, 3}, {28, 0}, {45, 1}, {46, 0}, {63, 4}, {99, 0}};
  for (const Band& b : kBands) {
    if (roll <= b.last) return b.slot;
  }
  return 0;
}

void ShambletZombieSpawn::SpawnZombie() {
  if (spawnPositions.empty() || zombiePrefabs.empty()) {
    log().Error("ShambletZombieSpawn: no spawn positions or zombie templates are assigned, no zombie made");
    return;
  }
  Random& random = world().random();
  const Transform* point = spawnPositions[static_cast<size_t>(random.Index(static_cast<int>(spawnPositions.size())))].get();
  const int slot = currentWave <= 1 ? 0 : SlotForRoll(random.Range(0, kRollCount));
  if (role() == NetRole::Other) return;
  if (!point) {
    log().Warning("ShambletZombieSpawn: a spawn position is gone, no zombie made");
    return;
  }
  if (slot >= static_cast<int>(zombiePrefabs.size())) {
    log().Error("ShambletZombieSpawn: no zombie template in slot " + std::to_string(slot) + ", no zombie made");
    return;
  }
  SpawnAt(zombiePrefabs[static_cast<size_t>(slot)], slot, *point);
}

void ShambletZombieSpawn::SpawnAt(const std::string& templateName, int slot, const Transform& point) {
  const bool master = role() == NetRole::Master;
  GameObject* zombie = master
      ? world().Local<RelayClient>().InstantiateRoomObject(templateName, point.position(), point.rotation(), 0)
      : world().Instantiate(templateName, point.position(), point.rotation());
  if (!zombie) {
    log().Error("ShambletZombieSpawn: zombie template \"" + templateName + "\" could not be created");
    return;
  }
  zombieOnSceneCount += 1;
  if (master) SyncZombieCount();
  const NetworkView* zombieView = zombie->GetComponent<NetworkView>();
  world().Local<MatchTrace>().Record("spawn", {{"wave", currentWave},
                                               {"slot", slot},
                                               {"template", templateName},
                                               {"view", zombieView ? zombieView->ViewID() : 0}});
}

void ShambletZombieSpawn::RecordArrivedZombies() {
  // Only the master makes zombies; the others see them arrive just before the
  // count that follows every spawn, and record them then.
  world().ForEachObject([this](GameObject* g) {
    const NetworkView* v = g->GetComponent<NetworkView>();
    if (!v || v->ViewID() == 0 || v->IsSceneView() || recordedZombieViews_.count(v->ViewID())) return;
    const auto it = std::find(zombiePrefabs.begin(), zombiePrefabs.end(), v->templateName());
    if (it == zombiePrefabs.end()) return;
    recordedZombieViews_.insert(v->ViewID());
    // A mirror that saw the last wave's field clear before the master's last
    // spawn has moved past it already.
    world().Local<MatchTrace>().Record("spawn", {{"wave", std::min(currentWave, maxWave)},
                                                 {"slot", static_cast<int>(it - zombiePrefabs.begin())},
                                                 {"template", v->templateName()},
                                                 {"view", v->ViewID()}});
  });
}

void ShambletZombieSpawn::OnZombieDied() {
  zombieOnSceneCount = std::max(0, zombieOnSceneCount - 1);
  if (role() == NetRole::Master) {
    SyncZombieCount();
    PublishState();
  }
}

void ShambletZombieSpawn::SyncZombieCount() {
  SyncZombiesOnSceneOp::Send(view(), zombieOnSceneCount);
}

void ShambletZombieSpawn::RPCSyncZombiesOnScene(int count) {
  if (count > zombieOnSceneCount && role() == NetRole::Other) RecordArrivedZombies();
  zombieOnSceneCount = std::max(0, count);
}

void ShambletZombieSpawn::CheckEndOfWave() {
  const bool fieldClear = zombieOnSceneCount <= 0 && !isSpawning && !isInCooldown && isCanEndWave;
  if (fieldClear && currentWave >= 1 && currentWave < maxWave) {
    world().Local<MatchTrace>().Record("wave_end", {{"wave", currentWave}});
    StartWaveCooldown();
    FadeAudio(kMusicVolume, 0.0f, fadeDuration);
  } else if (fieldClear && currentWave == maxWave) {
    // The master's evacuation call can reach another client in the same
    // delivery as the last zombie's death, before this check: the last wave
    // still ends here, so every client counts all waves cleared.
    world().Local<MatchTrace>().Record("wave_end", {{"wave", currentWave}});
    currentWave = maxWave + 1;
    PublishState();
  }
  if (isInCooldown && timerText) DisplayTime(waveTimer);
  if (currentWave > maxWave) {
    if (!isEvoState) {
      RequestRandomValueZone();
      log().Info("RequestRandomValueZone()222");
    }
    isSpawning = false;
  }
}

void ShambletZombieSpawn::FindAllPotControllers() {
  plantSystems = world().FindObjectsOfType<PotController>(true);
  for (PotController* p : plantSystems) p->FindAllPots();
}

// ---------------------------------------------------------------- evacuation

void ShambletZombieSpawn::RequestRandomValueZone() {
  log().Info("RequestRandomValueZone()");
  if (role() == NetRole::Other) return;
  if (evoZones.empty()) {
    log().Warning("ShambletZombieSpawn: no evacuation zones are assigned");
    return;
  }
  const int zone = world().random().Index(static_cast<int>(evoZones.size()));
  StartEvocuationOp::RunFromMaster(world(), view(), [&] { StartEvocuation_Offline(zone); }, zone);
}

void ShambletZombieSpawn::StartEvocuation_RPC(int numberEvoZone) {
  StartEvocuation_Offline(numberEvoZone);
}

void ShambletZombieSpawn::StartEvocuation_Offline(int numberEvoZone) {
  if (numberEvoZone < 0 || numberEvoZone >= static_cast<int>(evoZones.size())) {
    log().Warning("ShambletZombieSpawn: there is no evacuation zone " + std::to_string(numberEvoZone));
    return;
  }
  if (isEvoState) return;  // One zone per match, whoever asks again.
  isEvoState = true;
  currentEvo = numberEvoZone;
  SetObjectActive(evoZones[static_cast<size_t>(numberEvoZone)].get(), true);
  world().Local<MatchTrace>().Record("evac_open", {{"zone", numberEvoZone}});
  PublishState();
}

// ---------------------------------------------------------------- music

void ShambletZombieSpawn::FadeIn() { FadeAudio(0.0f, kMusicVolume, fadeDuration); }

void ShambletZombieSpawn::FadeOut() { FadeAudio(kMusicVolume, 0.0f, fadeDuration); }

void ShambletZombieSpawn::RPCFadeOut() {
  FadeOut();
}

void ShambletZombieSpawn::FadeAudio(float startVolume, float targetVolume, float duration) {
  if (stateWave == State::defaultWave) ChooseMusicClip();
  if (melodySourse) StartCoroutine(FadeAudioRoutine(startVolume, targetVolume, duration));
}

void ShambletZombieSpawn::ChooseMusicClip() {
  if (role() == NetRole::Other) return;  // The master's RPCSetMusicClip chooses here.
  const int index = world().random().Index(static_cast<int>(melodyClips.size()));
  SetMusicClipOp::RunFromMaster(world(), view(), [&] { SetMusicClip(index); }, index);
}

void ShambletZombieSpawn::RPCSetMusicClip(int clipIndex) {
  SetMusicClip(clipIndex);
}

void ShambletZombieSpawn::SetMusicClip(int clipIndex) {
  if (clipIndex < 0 || clipIndex >= static_cast<int>(melodyClips.size())) return;
  SetAudioClip(melodySourse.get(), melodyClips[static_cast<size_t>(clipIndex)]);
}

Routine ShambletZombieSpawn::FadeAudioRoutine(float startVolume, float targetVolume, float duration) {
  Ref<AudioSource> source = melodySourse;
  if (!source) co_return;
  if (!IsAudioPlaying(source.get())) {
    SetAudioVolume(source.get(), startVolume);
    PlayAudio(source.get());
  }
  float elapsed = 0.0f;
  while (elapsed < duration) {
    elapsed += world().time().deltaTime;
    if (!source) co_return;
    SetAudioVolume(source.get(), startVolume + std::clamp(elapsed / duration, 0.0f, 1.0f) * (targetVolume - startVolume));
    co_await NextFrame();
  }
  if (!source) co_return;
  if (duration <= 0.0f) SetAudioVolume(source.get(), targetVolume);
  if (targetVolume == 0.0f) StopAudio(source.get());
}

}  // namespace hw
