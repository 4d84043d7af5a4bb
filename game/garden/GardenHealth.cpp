#include "game/garden/GardenHealth.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "game/common/MatchEvents.h"
#include "game/common/NetRole.h"
#include "game/common/RewardEvents.h"
#include "game/common/Presentation.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"
#include "net/client/Room.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {

constexpr int kPerfectWaveCoins = 50;
constexpr const char* kPerfectWaveNotice = "Perfect Wave";
constexpr const char* kHealthBarName = "GardenHealthIBar";

/// A room property read as a number, whatever numeric kind it travelled as.
bool ReadNumber(const NetValue& v, float& out) {
  if (const auto* f = v.get_if<float>()) out = *f;
  else if (const auto* d = v.get_if<double>()) out = static_cast<float>(*d);
  else if (const auto* i = v.get_if<std::int32_t>()) out = static_cast<float>(*i);
  else if (const auto* l = v.get_if<std::int64_t>()) out = static_cast<float>(*l);
  else return false;
  return std::isfinite(out);
}

}  // namespace

void GardenHealth::Awake() {
  RemoteOperations::ReceiveAll(GetComponent<NetworkView>(), this);
  // Set up before the first remote call can reach it, which may come in the
  // same frame as the garden itself.
  health_ = maxHealth;
  if (RoleOf(world()) == NetRole::Other) {
    if (Room* room = world().Local<RelayClient>().CurrentRoom()) AdoptRoomState(room->CustomProperties());
  }
}

void GardenHealth::Start() {
  if (!hpImage) FindHealthBar();
  if (hpImage) hpImage->gameObject()->SetActive(true);
  UpdateBar();
}

void GardenHealth::FindHealthBar() {
  if (GameObject* bar = world().FindIncludingInactive(kHealthBarName)) hpImage = bar->GetComponent<Image>();
}

void GardenHealth::AdoptRoomState(const Properties& properties) {
  // A client that joins later starts from the room's garden, not a fresh one.
  if (auto it = properties.find(kHealthKey); it != properties.end()) {
    float roomHealth = 0.0f;
    if (ReadNumber(it->second, roomHealth)) health_ = roomHealth;
    else log().Warning(std::string("GardenHealth: room property ") + kHealthKey + " is not a number, ignored");
  }
  if (auto it = properties.find(kPerfectWaveKey); it != properties.end()) {
    // Lost for good: the room can only take the bonus away.
    if (const bool* perfect = it->second.get_if<bool>()) isPerfectWave = isPerfectWave && *perfect;
  }
  if (health_ <= 0.0f && !isDie) Die_Offline();
  UpdateBar();
}

void GardenHealth::OnRoomPropertiesUpdate(const Properties& propertiesThatChanged) {
  // The master wrote these values itself; reading its own echo back could undo
  // a hit applied in between.
  if (RoleOf(world()) != NetRole::Other) return;
  AdoptRoomState(propertiesThatChanged);
}

// ---------------------------------------------------------------- damage

void GardenHealth::TakeDamage(float damage) {
  // Another client leaves the hit to the master, which applies it and tells everybody.
  TakeDamageOp::RunFromMaster(world(), GetComponent<NetworkView>(), [&] { TakeDamage_Offline(damage); }, damage);
}

void GardenHealth::TakeDamage_Rpc(float damage) {
  if (!std::isfinite(damage) || damage < 0.0f) {
    log().Warning("TakeDamage_Rpc refused: " + std::to_string(damage) + " is not a damage amount");
    return;
  }
  TakeDamage_Offline(damage);
}

void GardenHealth::TakeDamage_Offline(float damage) {
  isPerfectWave = false;
  health_ -= damage;
  world().Local<MatchTrace>().Record("garden_damage", {{"amount", damage}, {"health", health_}});
  if (health_ <= 0.0f && !isDie) Die();
  PublishToRoom();
  UpdateBar();
}

void GardenHealth::PublishToRoom() {
  // Only the master writes: every client applies the same hits, and several
  // writers racing each other could leave an older value in the room.
  if (RoleOf(world()) != NetRole::Master) return;
  if (Room* room = world().Local<RelayClient>().CurrentRoom()) {
    room->SetMasterOnlyProperties({{kHealthKey, NetValue(health_)}, {kPerfectWaveKey, NetValue(isPerfectWave)}});
  }
}

void GardenHealth::ClaimRoomState(Room& room) {
  room.SetMasterOnlyProperties({{kHealthKey, NetValue()}, {kPerfectWaveKey, NetValue()}});
}

void GardenHealth::UpdateBar() {
  if (hpImage && maxHealth > 0.0f) SetFillAmount(hpImage.get(), health_ / maxHealth);
}

// ---------------------------------------------------------------- death

void GardenHealth::Die() {
  // The lasting death is buffered for later joiners; the animation only plays for those present.
  NetworkView* v = GetComponent<NetworkView>();
  DieOp::RunFromMaster(world(), v, [this] {
    Die_Offline();
    DieAnim();
  });
  DieAnimOp::RunFromMaster(world(), v, [] {});
}

void GardenHealth::Die_RPC() { Die_Offline(); }

void GardenHealth::Die_Offline() {
  const bool wasDead = isDie;
  gameObject()->SetTag("Untagged");
  isDie = true;
  SetObjectActive(scareScrowObj.get(), false);
  SetObjectActive(tombstoneObj.get(), true);
  if (!wasDead) world().Local<MatchTrace>().Record("garden_death");
}

void GardenHealth::DieAnim() {
  PlayParticles(particleSystem.get());
  SetAnimatorBool(animator.get(), "IsDie", isDie);
}

void GardenHealth::DieAnim_RPC() { DieAnim(); }

// ---------------------------------------------------------------- perfect wave

void GardenHealth::EventEndWave() {
  if (isPerfectWave) {
    world().Local<MatchEvents>().PerfectWave.Invoke(
        {.kind = kGardenKind, .coins = kPerfectWaveCoins, .notice = kPerfectWaveNotice});
  }
  RewardEvent& onEndWave = world().Local<RewardEvents>().OnGardenEndWave;
  if (onEndWave.empty()) {
    log().Info("не найден ивент");
    return;
  }
  if (!isPerfectWave) return;
  coinsReward = kPerfectWaveCoins;
  killNotification = kPerfectWaveNotice;
  onEndWave.Invoke(coinsReward, killNotification, kNoDamageDealer);
  log().Info("найден ивент!");
}

}  // namespace hw
