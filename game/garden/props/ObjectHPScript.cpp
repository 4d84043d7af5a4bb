/*
 * Keeps a destructible prop's hit points and carries out its break. In a room the master alone
 * subtracts damage and sends the resulting health out; at zero, Die records the break in a room
 * property and then starts DieObjectRPC, which plays the effects, swaps the models and removes the
 * prop unless it has a broken model to leave behind. Start reads the same property, so a copy
 * created later takes on the broken state without the effects. Two flags guard the path:
 * isDieObject stops further damage, diedHere_ stops a second break.
 */
#include "game/garden/props/ObjectHPScript.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "game/common/DamageRequest.h"
#include "game/common/NetRole.h"
#include "game/common/RewardEvents.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"
#include "net/client/Room.h"
#include "net/views/NetworkView.h"

namespace hw {

std::string ObjectHPScript::BrokenKey(int viewId) { return std::string(kBrokenKeyPrefix) + std::to_string(viewId); }

// Falls back to a search when no instance is registered. The result can still be null, so callers
// check it.
ShambletZombieSpawn* ObjectHPScript::Director() const {
  if (auto* d = world().Instance<ShambletZombieSpawn>()) return d;
  return world().FindObjectOfType<ShambletZombieSpawn>(true);
}

// ---------------------------------------------------------------- lifecycle

void ObjectHPScript::Awake() {
  NetworkView* v = GetComponent<NetworkView>();
  TakeDamageOp::Receive<&ObjectHPScript::TakeDamage_RPC>(v, this);
  SyncHealthOp::Receive<&ObjectHPScript::SyncHealthRPC>(v, this);
  DieObjectOp::Receive<&ObjectHPScript::DieObjectRPC>(v, this);
  HideSceneObjectOp::Receive<&ObjectHPScript::HideSceneObjectRPC>(v, this);
  currentObjectHP = maxObjectHP;
  if (isAble) {
    if (AbleStandart) AbleStandart->SetActive(true);
    if (AbleBroken) AbleBroken->SetActive(false);
  }
  // A tombstone counts itself among the wave's zombies and remembers which wave that was, so that
  // TakeOffWaveCount can tell whether its share still stands.
  if (isTombston) {
    if (ShambletZombieSpawn* director = Director()) {
      director->zombieOnSceneCount += 1;
      countedInWave_ = director->currentWave;
    }
  }
}

void ObjectHPScript::Start() {
  ClaimBrokenKey();
  // A player who joins after the destruction finds it in the room's properties,
  // even when the buffered call left with the master who made it.
  if (!isDieObject && BrokenByRoom()) {
    isDieObject = true;
    // Set here too, so a buffered DieObjectRPC that arrives afterwards returns at once instead of
    // replaying effects and debris.
    diedHere_ = true;
    currentObjectHP = std::min(currentObjectHP, 0.0f);
    ShowBroken();
    if (!isAble) gameObject()->SetActive(false);
  }
}

void ObjectHPScript::ClaimBrokenKey() {
  // The master whose copy starts claims the key as it stands (absent, or set by
  // an earlier master that broke the prop), and a new master inherits the claim.
  const NetworkView* v = GetComponent<NetworkView>();
  if (RoleOf(world()) != NetRole::Master || !v || !v->ViewID()) return;
  Room* room = world().Local<RelayClient>().CurrentRoom();
  if (!room) return;
  const std::string key = BrokenKey(v->ViewID());
  const auto found = room->CustomProperties().find(key);
  // An existing value is written back unchanged, so claiming the key does not undo a recorded
  // break.
  room->SetMasterOnlyProperties({{key, found == room->CustomProperties().end() ? NetValue() : found->second}});
}

bool ObjectHPScript::BrokenByRoom() const {
  const NetworkView* v = GetComponent<NetworkView>();
  const auto* relay = world().TryLocal<RelayClient>();
  const Room* room = relay && relay->InRoom() ? relay->CurrentRoom() : nullptr;
  if (!room || !v || !v->ViewID()) return false;
  return room->CustomProperties().count(BrokenKey(v->ViewID())) != 0;
}

// ---------------------------------------------------------------- damage

void ObjectHPScript::TakeDamage(float damage) {
  TakeDamageOp::RunOrSend(world(), GetComponent<NetworkView>(), [&] { TakeDamage_Offline(damage); }, damage);
}

void ObjectHPScript::TakeDamage_Offline(float damage) { Subtract(damage); }

void ObjectHPScript::TakeDamage_RPC(float damage, const NetworkMessageInfo& info) {
  // Only the master holds the hit points; a hit that reaches a former master is dropped.
  if (RoleOf(world()) != NetRole::Master) return;
  NetworkView* v = GetComponent<NetworkView>();
  if (!v || !AcceptDamageRequest(world(), info, kNoDamageDealer, damage, *v, TakeDamageOp::name())) return;
  Subtract(damage);
  // Sends the result rather than the hit: 30 damage on 100 sends 70. If the hit was fatal, Die has
  // already been called.
  SyncHealthOp::Send(GetComponent<NetworkView>(), currentObjectHP);
}

void ObjectHPScript::Subtract(float damage) {
  // A negative amount would heal, and NaN would make the prop unbreakable, since NaN <= 0 is
  // false.
  if (!std::isfinite(damage) || damage < 0.0f) {
    log().Warning("TakeDamage refused: damage must be a finite number >= 0");
    return;
  }
  if (isDieObject) return;
  currentObjectHP -= damage;
  if (currentObjectHP <= 0.0f) Die();
}

// Only the number changes here. Even a value of zero or below does not break the prop; that takes
// DieObjectRPC.
void ObjectHPScript::SyncHealthRPC(float actualHealth) {
  if (!std::isfinite(actualHealth)) {
    log().Warning("SyncHealthRPC refused: health is not a number");
    return;
  }
  currentObjectHP = actualHealth;
}

// ---------------------------------------------------------------- destruction

void ObjectHPScript::Die() {
  NetworkView* v = GetComponent<NetworkView>();
  if (RoleOf(world()) == NetRole::Master && v && v->ViewID()) {
    // Recorded before the break call, which can end in Remove giving up this object, whose view id
    // forms the key.
    if (Room* room = world().Local<RelayClient>().CurrentRoom()) room->SetMasterOnlyProperties({{BrokenKey(v->ViewID()), NetValue(true)}});
  }
  DieObjectOp::RunFromMaster(world(), v, [this] { DieObjectRPC(); });
}

void ObjectHPScript::DieObjectRPC() {
  if (diedHere_) return;
  isDieObject = true;
  diedHere_ = true;
  const Transform* at = particleSpawnPos ? particleSpawnPos.get() : transform();
  if (!particlesObject.empty() && world().HasTemplate(particlesObject)) {
    world().Instantiate(particlesObject, at->position(), transform()->rotation());
  }
  if (!clusterObject.empty() && world().HasTemplate(clusterObject)) {
    if (GameObject* debris = world().Instantiate(clusterObject, transform()->position(), transform()->rotation())) {
      world().Destroy(debris, kDebrisLifetime);
    }
  }
  ShowBroken();
  if (isTombston) TakeOffWaveCount();
  const NetworkView* v = GetComponent<NetworkView>();
  world().Local<MatchTrace>().Record("prop_destroyed", {{"view", v ? v->ViewID() : 0}, {"kind", kindName}});
  // Comes last because it may destroy or hide this object; the steps above still need its
  // transform and view.
  if (!isAble) Remove();
}

void ObjectHPScript::ShowBroken() {
  if (isAble) {
    if (AbleStandart) AbleStandart->SetActive(false);
    if (AbleBroken) AbleBroken->SetActive(true);
  }
  // The pieces listed in brokenObj are the ones that disappear.
  if (isCanBroken) {
    for (const Ref<GameObject>& piece : brokenObj) {
      if (piece) piece->SetActive(false);
    }
  }
}

void ObjectHPScript::TakeOffWaveCount() {
  ShambletZombieSpawn* director = Director();
  if (!director) return;
  // Counted only in the wave it was made in: a later wave start cleared its
  // share, and taking one off then would count out a zombie still standing.
  if (countedInWave_ >= 0 && countedInWave_ == director->currentWave) {
    // Made in wave 3 and broken in wave 3, it takes a count of 5 to 4; broken in wave 4, it leaves
    // the count alone.
    director->zombieOnSceneCount = std::max(0, director->zombieOnSceneCount - 1);
  }
  // -1 means not counted, so a repeated call subtracts nothing.
  countedInWave_ = -1;
}

void ObjectHPScript::Remove() {
  NetworkView* v = GetComponent<NetworkView>();
  const NetRole role = RoleOf(world());
  if (role == NetRole::Alone || !v || !v->ViewID()) {
    world().Destroy(gameObject());
    return;
  }
  if (role != NetRole::Master) return;
  // A scene object is only deactivated, by a call to the clients; one with a non-scene view is
  // destroyed through the relay. Clients other than the master have returned above and wait for
  // either.
  if (v->IsSceneView()) HideSceneObjectOp::Send(*v);
  else world().Local<RelayClient>().Destroy(gameObject());
}

void ObjectHPScript::HideSceneObjectRPC() { gameObject()->SetActive(false); }

}  // namespace hw
