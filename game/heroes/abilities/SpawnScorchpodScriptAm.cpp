/*
 * Checks, makes, pushes and accounts for a bean entirely on the throwing client, with no request
 * to the master. The button callback and the desktop key both end in Throw, which RunsOwnerSide
 * limits to the hero's owner or a lone client. Start sets up ui_, Update runs its wait, and Throw
 * spends a charge only after the bean exists.
 */
#include "game/heroes/abilities/SpawnScorchpodScriptAm.h"

#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/NetRole.h"
#include "game/heroes/abilities/HeroAbilityNet.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

void SpawnScorchpodScriptAm::Start() {
  Ref<SpawnScorchpodScriptAm> self(this);
  ui_.Start(spawnButton, countText, cooldownImage, maxCount, cooldownDuration, [self] {
    if (self) self->Throw();
  });
}

void SpawnScorchpodScriptAm::Update() {
  ui_.Tick(world().time().deltaTime);
  if (DesktopKeyDown(*this, desktopKey)) Throw();
}

void SpawnScorchpodScriptAm::Throw() {
  if (!RunsOwnerSide(*this) || !spawnPos || ui_.charges.empty()) return;
  if (scorchpodPrefab.empty() || !world().HasTemplate(scorchpodPrefab)) {
    log().Error("SpawnScorchpodScriptAm: нет шаблона " + scorchpodPrefab);
    return;
  }
  NetworkView* hero = HeroViewOf(*this);
  // A hero whose view has ID 0 throws a purely local bean even in a room.
  const bool inRoom = RoleOf(world()) != NetRole::Alone && hero && hero->ViewID();
  GameObject* bean = inRoom ? world().Local<RelayClient>().Instantiate(scorchpodPrefab, spawnPos->position(), spawnPos->rotation())
                            : world().Instantiate(scorchpodPrefab, spawnPos->position(), spawnPos->rotation());
  if (!bean) return;
  if (auto* reward = bean->GetComponent<IsMinePottedPlantReward>()) {
    reward->isMyNPC = true;
    reward->damageDealer = hero;
  }
  // The start comes from the hand but the heading from this component's own transform, so a tilted
  // hand does not bend the throw.
  if (auto* body = bean->GetComponent<Rigidbody>()) body->AddForce(transform()->forward() * forceMagnitude, ForceMode::Impulse);
  ui_.Spend();
  world().Local<MatchTrace>().Record("ability", {{"view", hero ? hero->ViewID() : 0},
                                                 {"ability", "bean"},
                                                 {"charges", ui_.charges.current}});
}

}  // namespace hw
