/*
 * Spawns a plant's shot from a template with a given velocity, and writes plant attacks into the
 * match trace.
 */
#include "game/plants/PlantShot.h"

#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/common/NetRole.h"
#include "game/common/ViewIdOf.h"
#include "game/plants/PlantBehaviour.h"
#include "game/projectiles/PeaProjectile.h"
#include "game/trace/MatchTrace.h"

namespace hw {

PeaProjectile* FirePlantProjectile(const Component& plant, const std::string& templateName, const Transform& firePoint,
                                   Vector3 velocity) {
  World& w = plant.world();
  if (templateName.empty() || !w.HasTemplate(templateName)) return nullptr;
  GameObject* g = w.Instantiate(templateName, firePoint.position(), firePoint.rotation());
  if (!g) return nullptr;
  if (auto* body = g->GetComponent<Rigidbody>()) body->SetVelocity(velocity);
  // A template without a PeaProjectile still spawns and flies, yet the result is null, so null
  // does not prove that nothing was made.
  auto* shot = g->GetComponent<PeaProjectile>();
  if (shot) shot->isMine = !IsOtherClient(w);
  return shot;
}

void RecordPlantAttack(const Component& plant, const char* attack, const PlantBehaviour* behaviour) {
  // A plant without a behaviour or a current target is still recorded, with target 0.
  const Transform* target = behaviour ? behaviour->CurrentTarget() : nullptr;
  plant.world().Local<MatchTrace>().Record(
      "plant_attack", {{"view", ViewIdOf(plant.gameObject())}, {"attack", attack}, {"target", target ? ViewIdOf(target->gameObject()) : 0}});
}

}  // namespace hw
