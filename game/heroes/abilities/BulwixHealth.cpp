/*
 * Carries a wall from its spawn to its removal. A hit enters through ReceiveDamage, is run locally
 * or sent to the master, and ends in ApplyDamage, after which the master either sends out the
 * health left or starts the death for everyone. Two flags guard that path: deathStarted_ goes up
 * as soon as a death is decided, isDie when DeathRoutine begins on this copy.
 */
#include "game/heroes/abilities/BulwixHealth.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "game/common/DamageRequest.h"
#include "net/client/Player.h"
#include "engine/physics/Collider.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/NetRole.h"
#include "game/presentation/TakeDamageTextScript.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/ZombieBody.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

NetworkView* BulwixHealth::view() const { return GetComponent<NetworkView>(); }

void BulwixHealth::Awake() {
  if (NetworkView* v = view()) {
    TakeDamageOp::Receive<&BulwixHealth::TakeDamage_RPC>(*v, this);
    SyncHealthOp::Receive<&BulwixHealth::SyncHealthRPC>(*v, this);
    DieOp::Receive<&BulwixHealth::Die_RPC>(*v, this);
    SetStateOp::Receive<&BulwixHealth::SetState_RPC>(*v, this);
  }
  currentHealth = maxHealth;
}

void BulwixHealth::Start() {
  PlayRandom(audioSourceVO.get(), spawnSounds);
  // Set again after Awake, so a maxHealth assigned between the two calls takes effect.
  currentHealth = maxHealth;
  const NetworkView* v = view();
  world().Local<MatchTrace>().Record("wall_placed", {{"view", v ? v->ViewID() : 0}, {"health", currentHealth}});
}

void BulwixHealth::PlayRandom(AudioSource* source, const std::vector<const AudioClip*>& clips) {
  PlayRandomClip(source, clips, world().random());
}

// ---------------------------------------------------------------- damage

void BulwixHealth::ReceiveDamage(const DamageHit& hit) {
  // The attacker kind goes ahead of the damage because this hit may be the fatal one, and
  // DeathRoutine picks its notice by currentState. The cast relies on hit.attacker using the same
  // numbers as State: 0 for player, 1 for potted.
  SetState(static_cast<State>(hit.attacker));
  TakeDamage(hit.amount, hit.dealerId, hit.isMineDealer);
  if (hit.source != DamageSource::Melee) SetColorTextDamage(hit.textColor, hit.outlineColor, hit.amount);
}

void BulwixHealth::TakeDamage(float damage, int damageDealerID, bool isMineDealer) {
  // The local path names no dealer; the request carries the id so that the master can check it
  // against the sender.
  TakeDamageOp::RunOrSend(world(), view(), [&] { ApplyDamage(damage, kNoDamageDealer, isMineDealer); }, damage,
                          damageDealerID, isMineDealer);
}

void BulwixHealth::TakeDamage_RPC(float damage, int damageDealerID, bool isMineDealer, const NetworkMessageInfo& info) {
  // Only the master applies hits; one that reaches a former master is dropped.
  if (RoleOf(world()) != NetRole::Master) return;
  // Checked before anything is changed, so a refused request leaves both the attacker kind and the
  // health as they were.
  if (!AcceptDamageRequest(world(), info, damageDealerID, damage, *view(), TakeDamageOp::name())) return;
  // Another client speaks only for its own hero's hits, so a hit it sends is a player's.
  if (info.Sender && !info.Sender->IsLocal()) currentState = State::player;
  ApplyDamage(damage, damageDealerID, isMineDealer);
  // After a fatal hit Die has raised deathStarted_, and the death operation tells the clients
  // instead of a health value.
  if (!isDie && !deathStarted_) SyncHealthOp::Send(view(), currentHealth);
}

void BulwixHealth::SyncHealthRPC(float actualHealth) {
  if (!std::isfinite(actualHealth)) {
    log().Warning("SyncHealthRPC refused: health is not a number");
    return;
  }
  currentHealth = actualHealth;
}

void BulwixHealth::ApplyDamage(float damage, int damageDealerID, bool isMineDealer) {
  // A NaN would turn the health into NaN, which never compares as `<= 0`, so the wall could no
  // longer die. A negative amount would heal it.
  if (!std::isfinite(damage) || damage < 0.0f) {
    log().Warning("TakeDamage refused: damage must be a finite number >= 0");
    return;
  }
  if (isDie || deathStarted_) return;
  currentHealth -= damage;
  if (currentHealth <= 0.0f) {
    Die(RoleOf(world()) == NetRole::Alone ? kNoDamageDealer : damageDealerID, isMineDealer);
    return;
  }
  PlayRandom(audioSourceVO.get(), TakeDamageSounds);
}

// ---------------------------------------------------------------- death

void BulwixHealth::Die(int damageDealerID, bool isMineDealer) {
  // Raised before the operation runs, so a further hit that lands before DeathRoutine begins
  // cannot start a second death.
  deathStarted_ = true;
  DieOp::RunFromMaster(world(), view(), [&] { StartCoroutine(DeathRoutine(damageDealerID, isMineDealer)); },
                       damageDealerID, isMineDealer);
}

void BulwixHealth::Die_RPC(int damageDealerID, bool isMineDealer) {
  StartCoroutine(DeathRoutine(damageDealerID, isMineDealer));
}

Routine BulwixHealth::DeathRoutine(int damageDealerID, bool isMineDealer) {
  // A repeated death call ends here, which keeps the sound, the trace record and the reward event
  // to one each per copy.
  if (isDie) co_return;
  isDie = true;
  deathStarted_ = true;
  PlayRandom(audioSourceVO.get(), deathSounds);
  const NetworkView* v = view();
  world().Local<MatchTrace>().Record("wall_death", {{"view", v ? v->ViewID() : 0}});
  // The event is raised only for a hit flagged isMineDealer on a wall not marked isMyNPC; a wall
  // without that component counts as not marked. With no listener the whole reward step is
  // skipped, but the removal below still runs.
  RewardEvent& onDied = world().Local<BulwixEvents>().OnPlantDied;
  if (onDied.empty()) {
    log().Info("не найден ивент");
  } else if (isMineDealer && !(isMinePottedPlantReward && isMinePottedPlantReward->isMyNPC)) {
    coinsReward = 10;
    killNotification = currentState == State::player ? "Potted Plant Destroyed" : "Summoned Zombie Vanquish";
    onDied.Invoke(coinsReward, killNotification, damageDealerID);
    log().Info("найден ивент!");
  }
  // Collider and tag change before the wait, so for its last 0.3 seconds the wall neither blocks
  // anything through this collider nor is found by its old tag.
  if (plantCollider) plantCollider->SetEnabled(false);
  gameObject()->SetTag("Untagged");
  co_await WaitForSeconds(kRemovalDelay);
  PlayRandom(destroyAudioSource.get(), destroySounds);
  if (!soundEffectPrefab.empty() && world().HasTemplate(soundEffectPrefab)) {
    world().Instantiate(soundEffectPrefab, transform()->position(), transform()->rotation());
  }
  NetworkView* own = view();
  // The role is read after the wait, so a client that became master meanwhile does the removal. A
  // wall with no view id exists only locally and each copy destroys its own; for a networked one
  // the other clients do nothing here and leave it to the master.
  const NetRole role = RoleOf(world());
  if (role == NetRole::Alone || !own || !own->ViewID()) world().Destroy(gameObject());
  else if (role == NetRole::Master) world().Local<RelayClient>().Destroy(gameObject());
}

// ---------------------------------------------------------------- attacker kind, numbers

void BulwixHealth::SetState(State newState) {
  // The master decides who hit last; another client's hit reaches it with its sender.
  SetStateOp::RunFromMaster(world(), view(), [&] { currentState = newState; }, newState);
  log().Info("SetState");
}

void BulwixHealth::SetState_RPC(State newState) {
  // A State can hold a number that none of its names stands for, so a received value is checked
  // before it is stored.
  if (newState != State::player && newState != State::potted) return;
  currentState = newState;
}

void BulwixHealth::SetColorTextDamage(Color color, Color outlineColor, float damage) {
  // In a room only the owner of the wall's view (the master, for room objects) shows it.
  ShowDamageNumber(*this, takeDamageTextScript, color, outlineColor, damage);
}

}  // namespace hw
