#include "game/heroes/health/PlayerHealth.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/DamageRequest.h"
#include "game/common/MatchEvents.h"
#include "game/common/NetRole.h"
#include "game/common/Presentation.h"
#include "game/heroes/health/DieManager.h"
#include "game/heroes/movement/PlayerController.h"
#include "game/heroes/weapon/ShootController.h"
#include "game/presentation/TakeDamageTextScript.h"
#include "game/trace/MatchTrace.h"
#include "net/client/Player.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {

constexpr float kHurtRatio = 0.4f;      ///< At or below: the hurt heart.
constexpr float kCriticalRatio = 0.25f; ///< At or below: the critical heart and the vignette.
constexpr int kPlayerKillCoins = 100;
constexpr int kPottedKillCoins = 10;

const char* StateName(PlayerHealth::State s) { return s == PlayerHealth::State::potted ? "potted" : "player"; }

std::string NickOf(const Player* p) { return p ? p->NickName() : std::string(); }

std::string LocalNick(World& w) {
  const RelayClient* relay = w.TryLocal<RelayClient>();
  return relay ? NickOf(relay->LocalPlayer()) : std::string();
}

bool UsableDamage(float damage) { return std::isfinite(damage) && damage >= 0.0f; }

}  // namespace

int PlayerHealth::HeartStageFor(float ratio) {
  if (ratio > kHurtRatio) return 0;
  if (ratio > kCriticalRatio) return 1;
  return 2;
}

NetworkView* PlayerHealth::view() const { return GetComponentInParent<NetworkView>(true); }

bool PlayerHealth::IsOwnedHere() const {
  if (RoleOf(world()) == NetRole::Alone) return true;
  const NetworkView* v = view();
  return !v || v->IsMine();
}

// ---------------------------------------------------------------- lifecycle

void PlayerHealth::Awake() {
  RemoteOperations::ReceiveAll(view(), this);
  // Copies of other players' heroes are switched off before they start, yet
  // the master's copy is where their hits are subtracted: full health from the
  // first call on, or, for a later joiner, the health the master last wrote.
  playerHealth = maxPlayerHealth;
  AdoptRoomsHealth();
}

void PlayerHealth::Start() {
  if (RoleOf(world()) != NetRole::Alone && IsOwnedHere()) PublishPlayerProperties();
  dieManager_ = world().FindObjectOfType<DieManager>(true);
  playerHealth = maxPlayerHealth;
  AdoptRoomsHealth();
  UpdateUI();
}

void PlayerHealth::AdoptRoomsHealth() {
  if (RoleOf(world()) != NetRole::Other) return;
  const NetworkView* v = view();
  RelayClient* relay = world().TryLocal<RelayClient>();
  if (Player* owner = v && relay ? relay->FindPlayer(v->OwnerActorNr()) : nullptr) AdoptOwnersHealth(owner->CustomProperties());
}

void PlayerHealth::OnPlayerPropertiesUpdate(Player& targetPlayer, const Properties& changedProps) {
  // The master wrote these itself; its own echo could undo a hit applied since.
  if (RoleOf(world()) != NetRole::Other) return;
  const NetworkView* v = view();
  if (!v || targetPlayer.ActorNumber() != v->OwnerActorNr()) return;
  if (AdoptOwnersHealth(changedProps)) UpdateUI();
}

bool PlayerHealth::AdoptOwnersHealth(const Properties& properties) {
  const auto it = properties.find(kHealthKey);
  if (it == properties.end()) return false;
  const float* hp = it->second.get_if<float>();
  // Zero is a dead hero's last word, never the start of a new one's life.
  if (!hp || !std::isfinite(*hp) || *hp <= 0.0f || *hp > maxPlayerHealth) return false;
  playerHealth = *hp;
  return true;
}

void PlayerHealth::PublishPlayerProperties() {
  RelayClient* relay = world().TryLocal<RelayClient>();
  const NetworkView* v = view();
  if (!relay || !relay->InRoom() || !v) return;
  Player* owner = relay->FindPlayer(v->OwnerActorNr());
  if (!owner) return;
  const Properties health{{kHealthKey, NetValue(playerHealth)}, {kMaxHealthKey, NetValue(maxPlayerHealth)}};
  if (RoleOf(world()) == NetRole::Master) {
    // The hero's health is the master's: the relay refuses the owner's own
    // writes of it from now on, so a later joiner or a new master never
    // starts from a health the owner made up.
    if (IsOwnedHere()) owner->SetCustomProperties({{kTeamKey, NetValue(teamName)}, {kCharKey, NetValue(characterName)}});
    owner->SetMasterOnlyProperties(health);
    return;
  }
  Properties own{{kTeamKey, NetValue(teamName)}, {kCharKey, NetValue(characterName)}};
  // The first life's health until the master writes one; after that the master's stands.
  if (!owner->CustomProperties().count(kHealthKey)) own.insert(health.begin(), health.end());
  owner->SetCustomProperties(own);
}

// ---------------------------------------------------------------- damage

void PlayerHealth::TakeDamage(float damage, int damageDealerID) {
  TakeDamageOp::RunOrSend(
      world(), view(), [&] { TakeDamage_Offline(damage, kNoDamageDealer); }, damage, damageDealerID);
}

void PlayerHealth::ReceiveDamage(const DamageHit& hit) {
  // The attacker's kind goes first, so a lethal hit is rewarded by who dealt it.
  SetState(static_cast<State>(hit.attacker));
  TakeDamage(hit.amount, hit.dealerId);
  if (hit.source != DamageSource::Melee) SetColorTextDamage(hit.textColor, hit.outlineColor, hit.amount);
}

void PlayerHealth::TakeDamage_Rpc(float damage, int damageDealerID, const NetworkMessageInfo& info) {
  // Only the master applies hits; one that reaches a former master is dropped.
  if (RoleOf(world()) != NetRole::Master) return;
  if (!AcceptDamageRequest(world(), info, damageDealerID, damage, *view(), TakeDamageOp::name())) return;
  // Another client speaks only for its own hero's hits, so a hit it sends is a player's.
  if (info.Sender && !info.Sender->IsLocal()) currentState = State::player;
  if (!UsableDamage(damage)) {
    log().Warning("TakeDamage_Rpc refused: damage must be a finite number >= 0");
    return;
  }
  // Kept at zero or above, so the scoreboard never shows a health below zero.
  playerHealth = std::max(playerHealth - damage, 0.0f);
  NetworkView* v = view();
  world().Local<MatchTrace>().Record("hero_damage", {{"view", v->ViewID()}, {"amount", damage}, {"health", playerHealth}});
  if (!v->IsMine()) ShowOverheadBar();
  PublishPlayerProperties();
  if (playerHealth > 0.0f) {
    SyncDamageAndHealthOp::Send(*v, playerHealth);
    return;
  }
  DieOp::Send(*v, damageDealerID);
  if (!gameObject()->IsDestroyRequested()) DestroyObjectOp::Send(*v);
  log().Info("Игрок " + gameObject()->name() + " убит, запрос на удаление отправлен владельцу " + NickOf(v->Owner()));
}

void PlayerHealth::ShowOverheadBar() {
  if (hpCanvasObj) hpCanvasObj->SetActive(playerHealth < maxPlayerHealth);
  // The bar shows the health after this hit, not the ratio of the last redraw.
  if (hpCanvasBar && maxPlayerHealth > 0.0f) SetFillAmount(hpCanvasBar.get(), playerHealth / maxPlayerHealth);
}

void PlayerHealth::SyncDamageAndHealth_RPC(float actualHealth) {
  if (!std::isfinite(actualHealth)) {
    log().Warning("SyncDamageAndHealth_RPC refused: health is not a number");
    return;
  }
  playerHealth = actualHealth;
  UpdateUI();
  if (playerHealth > 0.0f) PlayPain();
}

void PlayerHealth::TakeDamage_Offline(float damage, int damageDealerID) {
  if (!UsableDamage(damage)) {
    log().Warning("TakeDamage refused: damage must be a finite number >= 0");
    return;
  }
  playerHealth -= damage;
  UpdateUI();
  const NetworkView* v = view();
  world().Local<MatchTrace>().Record("hero_damage",
                                     {{"view", v ? v->ViewID() : 0}, {"amount", damage}, {"health", playerHealth}});
  if (playerHealth > 0.0f) {
    PlayPain();
    return;
  }
  Die_Offline(damageDealerID);
  world().Destroy(gameObject());
  log().Info("Объект " + gameObject()->name() + " удалён локально (оффлайн режим)");
}

void PlayerHealth::PlayPain() {
  Random& random = world().random();
  if (playerAnimator && !takeDamageString.empty()) {
    playerAnimator->SetTrigger(takeDamageString[static_cast<size_t>(random.Index(static_cast<int>(takeDamageString.size())))]);
  }
  if (audioSource && !TakeDamageSounds.empty()) {
    audioSource->PlayOneShot(TakeDamageSounds[static_cast<size_t>(random.Index(static_cast<int>(TakeDamageSounds.size())))]);
  }
}

// ---------------------------------------------------------------- attacker kind

void PlayerHealth::SetState(State newState) {
  // The master decides who hit last; another client's hit reaches it with its sender.
  SetStateOp::RunFromMaster(world(), view(), [&] { currentState = newState; }, newState);
  log().Info(std::string("SetState вызван: ") + StateName(newState));
}

void PlayerHealth::SetState_RPC(State newState) {
  if (newState != State::player && newState != State::potted) {
    log().Warning("SetState_RPC refused: unknown attacker kind " + std::to_string(static_cast<int>(newState)));
    return;
  }
  currentState = newState;
}

// ---------------------------------------------------------------- death

void PlayerHealth::Die_RPC(int damageDealerID) {
  log().Info("Die_RPC: локальный игрок " + LocalNick(world()) + ", владелец героя: " + (IsOwnedHere() ? "да" : "нет"));
  Die_Offline(damageDealerID);
}

void PlayerHealth::Die_Offline(int damageDealerID) {
  if (isDie) return;
  // Set first: the removal below reaches this copy again at once on its owner.
  isDie = true;
  if (currentState == State::player) {
    coinsReward = kPlayerKillCoins;
    killNotification = "Player Vanquish";
  } else {
    coinsReward = kPottedKillCoins;
    killNotification = isZombie ? "Potted Plant Vanquish" : "Summoned Zombie Vanquish";
  }
  const NetworkView* v = view();
  world().Local<MatchEvents>().HeroDied.Invoke({.kind = characterName,
                                                .coins = coinsReward,
                                                .notice = killNotification,
                                                .dealerId = damageDealerID,
                                                .viewId = v ? v->ViewID() : 0});
  RewardEvent& onDied = world().Local<RewardEvents>().OnPlayerDied;
  if (!onDied.empty()) {
    onDied.Invoke(coinsReward, killNotification, damageDealerID);
    log().Info("Событие OnPlayerDied вызвано: " + killNotification + ", награда: " + std::to_string(coinsReward));
  }
  if (!dieManager_) dieManager_ = world().FindObjectOfType<DieManager>(true);
  if (IsOwnedHere()) {
    if (dieManager_) {
      dieManager_->Die();
      log().Info("DieManager.Die() вызван у владельца");
    }
    DisableGamePlayScripts();
  }
  NetworkView* removal = view();
  if (RoleOf(world()) != NetRole::Alone && removal && removal->ViewID()) {
    if (!gameObject()->IsDestroyRequested()) DestroyObjectOp::Send(*removal);
    return;
  }
  if (dieManager_) dieManager_->Die();
  world().Destroy(gameObject());
}

void PlayerHealth::DestroyObject_RPC(const NetworkMessageInfo& info) {
  // Anybody may ask for the removal, but only of a hero the master has declared dead.
  if (!isDie) {
    log().Warning("DestroyObject_RPC refused: " + gameObject()->name() + " is alive (asked by " + NickOf(info.Sender) + ")");
    return;
  }
  if (gameObject()->IsDestroyRequested()) return;
  NetworkView* v = view();
  RelayClient* relay = world().TryLocal<RelayClient>();
  if (v && v->IsMine() && relay) {
    relay->Destroy(gameObject());
    log().Info("Объект " + gameObject()->name() + " успешно удалён владельцем " + LocalNick(world()));
    return;
  }
  log().Info("Объект " + gameObject()->name() + " НЕ может быть удалён, т.к. " + LocalNick(world()) +
             " не владелец (владелец: " + NickOf(v ? v->Owner() : nullptr) + ")");
}

// ---------------------------------------------------------------- interface

void PlayerHealth::SetColorTextDamage(Color color, Color outlineColor, float damage) {
  // In a room only the hero's owner shows it.
  ShowDamageNumber(*this, takeDamageTextScript, color, outlineColor, damage);
}

void PlayerHealth::UpdateUI() {
  // Never shown below zero: a hit larger than the health left ends at an empty bar, not "-13".
  playerHealth = Mathf::Clamp(playerHealth, 0.0f, maxPlayerHealth);
  SetLabel(healthText.get(), std::to_string(static_cast<long long>(std::floor(playerHealth))));
  const float ratio = maxPlayerHealth > 0.0f ? playerHealth / maxPlayerHealth : 0.0f;
  mashtabeHeal = ratio;
  const int stage = HeartStageFor(ratio);
  if (vignetteAnimator) {
    vignetteAnimator->gameObject()->SetActive(stage == 2);
    if (stage > 0) vignetteAnimator->SetInteger("StateHP", stage == 2 ? 1 : 0);
  }
  if (heartImage && static_cast<size_t>(stage) < heartSprites.size()) heartImage->sprite = heartSprites[static_cast<size_t>(stage)];
}

float PlayerHealth::GetHealthPercentage() const { return maxPlayerHealth > 0.0f ? playerHealth / maxPlayerHealth : 0.0f; }

void PlayerHealth::GameplayScriptsEnabled(bool on) {
  if (playerController) playerController->SetEnabled(on);
  if (shootController) shootController->SetEnabled(on);
  if (characterController) characterController->SetEnabled(on);
}

void PlayerHealth::DisableGamePlayScripts() { GameplayScriptsEnabled(false); }
void PlayerHealth::EnableGamePlayScripts() { GameplayScriptsEnabled(true); }

}  // namespace hw
