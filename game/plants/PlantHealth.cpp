#include "game/plants/PlantHealth.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/common/DamageRequest.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/NetRole.h"
#include "game/common/Presentation.h"
#include "game/common/ViewIdOf.h"
#include "game/plants/PlantingRecord.h"
#include "game/plants/PlantingTally.h"
#include "game/plants/VaporcapShootScript.h"
#include "game/presentation/TakeDamageTextScript.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/ZombieBody.h"
#include "net/client/Player.h"
#include "net/client/RelayClient.h"

namespace hw {

namespace {
constexpr const char* kDeadTag = "Untagged";
}

std::pair<int, std::string> PlantHealth::KillRewardFor(State lastHitBy) {
  if (lastHitBy == State::potted) return {kKillCoins, "Summoned Zombie Vanquish"};
  return {kKillCoins, "Potted Plant Destroyed"};
}

void PlantHealth::Awake() {
  NetworkView* v = view();
  TakeDamageOp::Receive<&PlantHealth::TakeDamage_RPC>(v, this);
  SyncHealthOp::Receive<&PlantHealth::SyncHealthRPC>(v, this);
  DieEffectsOp::Receive<&PlantHealth::DieEffects_RPC>(v, this);
  SetStateOp::Receive<&PlantHealth::SetState_RPC>(v, this);
  RegisterAnimationEvent("DieAnim", [this] { DieAnim(); });
  RegisterAnimationEvent("InAnimDieSound", [this] { InAnimDieSound(); });
}

void PlantHealth::Start() {
  // A networked plant carries its kind, pot and planter; every copy announces the planting.
  const NetworkView* v = view();
  PlantingInfo info;
  if (v && v->ViewID() && ReadPlantingData(v->InstantiationData(), info)) AnnouncePlanting(*gameObject(), info, "Grow A Plant");
}

NetworkView* PlantHealth::view() const { return GetComponent<NetworkView>(); }

// ---------------------------------------------------------------- damage

void PlantHealth::TakeDamage(float damage, int damageDealerID, bool isMineDealer) {
  TakeDamageOp::RunOrSend(world(), view(), [&] { TakeDamageOffline(damage, kNoDamageDealer, isMineDealer); },
                          damage, damageDealerID, isMineDealer);
}

void PlantHealth::TakeDamage_RPC(float damage, int damageDealerID, bool isMineDealer, const NetworkMessageInfo& info) {
  // Only the master applies hits; one that reaches a former master is dropped.
  if (!IsMaster(world())) return;
  if (!AcceptDamageRequest(world(), info, damageDealerID, damage, *view(), TakeDamageOp::name())) return;
  // Another client speaks only for its own hero's hits, so a hit it sends is a player's.
  if (info.Sender && !info.Sender->IsLocal()) SetState_Offline(State::player);
  TakeDamageOffline(damage, damageDealerID, isMineDealer);
  SyncHealthOp::Send(view(), health);
}

void PlantHealth::SyncHealthRPC(float actualHealth) {
  if (!std::isfinite(actualHealth)) {
    log().Warning("SyncHealthRPC refused: health is not a number");
    return;
  }
  const float was = health;
  health = actualHealth;
  if (was != health) {
    world().Local<MatchTrace>().Record("plant_damage", {{"view", ViewIdOf(gameObject())}, {"amount", was - health}, {"health", health}});
  }
}

void PlantHealth::TakeDamageOffline(float damage, int damageDealerID, bool isMineDealer) {
  // Hits come from every client: a negative, infinite or NaN amount would heal
  // the plant or poison its health for everybody.
  if (!std::isfinite(damage) || damage < 0.0f) {
    log().Warning("TakeDamage refused: damage must be a finite number >= 0");
    return;
  }
  if (isDie) return;
  PlayRandomClip(audioSource, TakeDamageSounds, world().random());
  health -= damage;
  world().Local<MatchTrace>().Record("plant_damage", {{"view", ViewIdOf(gameObject())}, {"amount", damage}, {"health", health}});
  if (health <= 0.0f) {
    Die(IsAlone(world()) ? kNoDamageDealer : damageDealerID, isMineDealer);
    return;
  }
  FireRandomTrigger(animator, takeDamageAnimString, world().random());
}

void PlantHealth::SetColorTextDamage(Color color, Color outlineColor, float damage) {
  // In a room only the owner of the plant's view (the master) shows it.
  ShowDamageNumber(*this, takeDamageTextScript, color, outlineColor, damage);
}

// ---------------------------------------------------------------- attacker kind

void PlantHealth::SetState(State newState) {
  log().Info("SetState");
  // The master decides who hit last; another client's hit reaches it with its sender.
  SetStateOp::RunFromMaster(world(), view(), [&] { SetState_Offline(newState); }, newState);
}

void PlantHealth::SetState_RPC(State newState) {
  if (newState != State::player && newState != State::potted) {
    log().Warning("SetState_RPC refused: unknown attacker kind");
    return;
  }
  SetState_Offline(newState);
}

void PlantHealth::SetState_Offline(State newState) { currentState = newState; }

// ---------------------------------------------------------------- the shared entries

void PlantHealth::ReceiveDamage(const DamageHit& hit) {
  // The attacker's kind goes first, so a lethal hit is rewarded by who dealt it.
  SetState(static_cast<State>(hit.attacker));
  TakeDamage(hit.amount, hit.dealerId, hit.isMineDealer);
  if (hit.source != DamageSource::Melee) SetColorTextDamage(hit.textColor, hit.outlineColor, hit.amount);
}

// ---------------------------------------------------------------- death

void PlantHealth::Die(int damageDealerID, bool isMineDealer) {
  if (wasDeathStarted_) return;
  wasDeathStarted_ = true;
  StartCoroutine(DieCor(damageDealerID, isMineDealer));
}

Routine PlantHealth::DieCor(int damageDealerID, bool isMineDealer) {
  const NetRole role = RoleOf(world());
  if (role == NetRole::Alone || !view()) DieOffline(damageDealerID, isMineDealer);
  else if (role == NetRole::Master) DieEffectsOp::Send(view(), damageDealerID, isMineDealer);
  co_await WaitForSeconds(kPotRegrowSeconds);
  DieAnim();
}

void PlantHealth::DieEffects_RPC(int damageDealerID, bool isMineDealer) { DieOffline(damageDealerID, isMineDealer); }

void PlantHealth::DieOffline(int damageDealerID, bool isMineDealer) {
  if (isDie) return;
  RewardEvents& rewards = world().Local<RewardEvents>();
  int paid = 0;
  std::string notice;
  if (rewards.OnPlantDied.empty()) {
    log().Info("не найден ивент");
  } else if (isMineDealer && !(isMinePottedPlantReward && isMinePottedPlantReward->isMyNPC)) {
    std::tie(coinsReward, killNotification) = KillRewardFor(currentState);
    paid = coinsReward;
    notice = killNotification;
    rewards.OnPlantDied.Invoke(coinsReward, killNotification, damageDealerID);
    log().Info("найден ивент!");
  }
  if (plantCollider) plantCollider->SetEnabled(false);
  gameObject()->SetTag(kDeadTag);
  if (vaporcapShootScript) vaporcapShootScript->StopParticles();
  isDie = true;
  wasDeathStarted_ = true;
  if (!dieAnimString.empty()) {
    SetAnimatorBool(animator, dieAnimString[world().random().Index(static_cast<int>(dieAnimString.size()))], true);
  }
  PlayRandomClip(audioSource, DeathSounds, world().random());
  ++world().Local<PlantingTally>().plantDeaths;
  world().Local<MatchTrace>().Record("plant_death", {{"view", ViewIdOf(gameObject())}, {"coins", paid}, {"notice", notice}, {"dealer", damageDealerID}});
}

void PlantHealth::DieAnim() {
  const NetRole role = RoleOf(world());
  if (role == NetRole::Other) return;
  const Vector3 at = transform()->position();
  const Quaternion rotation = transform()->rotation();
  NetworkView* v = view();
  if (role == NetRole::Alone || !v || !v->ViewID()) {
    if (!potPrefab.empty() && world().HasTemplate(potPrefab)) world().Instantiate(potPrefab, at, rotation);
    world().Destroy(gameObject());
    return;
  }
  // The pot that grows back is a room object: one owned by the master would
  // vanish with the master's other objects when that player leaves.
  RelayClient& relay = world().Local<RelayClient>();
  if (!potPrefab.empty()) relay.InstantiateRoomObject(potPrefab, at, rotation);
  relay.Destroy(gameObject());
}

void PlantHealth::InAnimDieSound() { PlayRandomClip(audioSource, DeathSounds, world().random()); }

}  // namespace hw
