/*
 * Turns a press into a thrown bean and keeps the owner's and the master's count of charges in
 * step. Throw makes the bean itself outside a room; otherwise it sends a request that
 * RPC_SpawnRoomObject checks on the master, and SyncScorchpodCount_RPC brings the resulting count
 * back to the clients. Both paths build the bean in MakeBean and draw on the charges in ui_.
 */
#include "game/heroes/abilities/SpawnScorchpodScript.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/math/Finite.h"
#include "engine/physics/Rigidbody.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/NetRole.h"
#include "game/heroes/abilities/HeroAbilityNet.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

void SpawnScorchpodScript::Awake() {
  NetworkView* v = HeroViewOf(*this);
  SpawnRoomObjectOp::Receive<&SpawnScorchpodScript::RPC_SpawnRoomObject>(v, this);
  SyncScorchpodCountOp::Receive<&SpawnScorchpodScript::SyncScorchpodCount_RPC>(v, this);
  // Filled already in Awake, so a request has charges to check; a maxCount of 0 still gives one.
  ui_.charges.max = std::max(1, maxCount);
  ui_.charges.duration = cooldownDuration;
  ui_.charges.Fill();
}

void SpawnScorchpodScript::Start() {
  // The callback holds a Ref, not a bare `this`, because the button may outlive this component.
  Ref<SpawnScorchpodScript> self(this);
  ui_.Start(spawnButton, countText, cooldownImage, maxCount, cooldownDuration, [self] {
    if (self) self->Throw();
  });
}

void SpawnScorchpodScript::Update() {
  ui_.Tick(world().time().deltaTime);
  if (DesktopKeyDown(*this, desktopKey)) Throw();
}

void SpawnScorchpodScript::Throw() {
  if (!RunsOwnerSide(*this) || !spawnPos || ui_.charges.empty()) return;
  NetworkView* v = HeroViewOf(*this);
  if (RoleOf(world()) == NetRole::Alone || !v || !v->ViewID()) {
    // Making the bean comes first, so a failure costs no charge.
    if (!MakeBean(spawnPos->position(), spawnPos->rotation(), spawnPos->forward(), false)) return;
    ui_.Spend();
    RecordUse();
    return;
  }
  // Spent before the master answers, so a second press cannot send another request on the same
  // charge.
  ui_.Spend();
  SpawnRoomObjectOp::Send(*v, spawnPos->position(), spawnPos->rotation(), spawnPos->forward());
}

void SpawnScorchpodScript::RPC_SpawnRoomObject(Vector3 position, Quaternion rotation, Vector3 forwardDirection) {
  NetworkView* v = HeroViewOf(*this);
  if (RoleOf(world()) != NetRole::Master || !v) return;
  bool accepted = Finite(position) && Finite(forwardDirection) &&
                  Vector3::Distance(position, transform()->position()) <= maxHandReach;
  if (!accepted) log().Warning("RPC_SpawnRoomObject refused: the throw does not start at the hero's hand");
  // The master's own hero already paid in Throw from this same ui_; charging it again would refuse
  // its throw when maxCount is 1.
  if (accepted && !v->IsMine()) {
    // Looks slightly ahead, so a request that arrives just before the wait ends on the master's
    // clock is not refused.
    ui_.RunChargesUpTo(world().time().timeAsDouble + kRequestTravelGrace);
    accepted = ui_.charges.Spend();
    if (!accepted) log().Warning("RPC_SpawnRoomObject refused: the hero's bean is not ready");
  }
  // Normalizing leaves the throw's strength to forceMagnitude, whatever length was sent.
  if (accepted) accepted = MakeBean(position, Quaternion::Normalize(rotation), forwardDirection.normalized(), true) != nullptr;
  // Sent after a refusal too: the owner has already spent its charge and needs the master's count.
  SyncScorchpodCountOp::Send(*v, ui_.charges.current, accepted);
}

void SpawnScorchpodScript::SyncScorchpodCount_RPC(int count, bool thrown) {
  ui_.SetCount(count);
  if (thrown) RecordUse();
}

GameObject* SpawnScorchpodScript::MakeBean(Vector3 position, Quaternion rotation, Vector3 forward, bool asRoomObject) {
  if (scorchpodPrefab.empty() || !world().HasTemplate(scorchpodPrefab)) {
    log().Error("SpawnScorchpodScript: нет шаблона " + scorchpodPrefab);
    return nullptr;
  }
  GameObject* bean = asRoomObject ? world().Local<RelayClient>().InstantiateRoomObject(scorchpodPrefab, position, rotation)
                                  : world().Instantiate(scorchpodPrefab, position, rotation);
  if (!bean) return nullptr;
  if (auto* reward = bean->GetComponent<IsMinePottedPlantReward>()) {
    // The thrower is credited with what the blast kills.
    reward->isMyNPC = true;
    reward->damageDealer = HeroViewOf(*this);
  }
  if (auto* body = bean->GetComponent<Rigidbody>()) {
    body->AddForce(forward * forceMagnitude, ForceMode::Impulse);
    body->AddTorque(forward * torqueMagnitude, ForceMode::Impulse);
  }
  return bean;
}

void SpawnScorchpodScript::RecordUse() {
  const NetworkView* v = HeroViewOf(*this);
  world().Local<MatchTrace>().Record("ability", {{"view", v ? v->ViewID() : 0},
                                                 {"ability", "bean"},
                                                 {"charges", ui_.charges.current}});
}

}  // namespace hw
