/*
 * Finds the plant's attack components once in Awake, then passes each frame to the one selected by
 * attackType. The type is read anew every frame, so changing it switches attacks at once.
 */
#include "game/plants/PlantAttackController.h"

#include "engine/core/World.h"
#include "game/common/NetRole.h"
#include "game/plants/Dreadcap.h"
#include "game/plants/Glintsprout.h"
#include "game/plants/Pipwick.h"
#include "game/plants/PlantBehaviour.h"
#include "game/plants/RimecapScript.h"
#include "game/plants/ThwackleafMelee.h"
#include "game/plants/VaporcapShootScript.h"

namespace hw {

void PlantAttackController::Awake() {
  // References that are already set are kept; only empty ones are looked up on this object.
  if (!behaviour) behaviour = GetComponent<PlantBehaviour>();
  if (!pipwick) pipwick = GetComponent<Pipwick>();
  if (!thwackleafMelee) thwackleafMelee = GetComponent<ThwackleafMelee>();
  if (!rimecapScript) rimecapScript = GetComponent<RimecapScript>();
  if (!dreadcap) dreadcap = GetComponent<Dreadcap>();
  if (!glintsprout) glintsprout = GetComponent<Glintsprout>();
  if (!vaporcapShootScript) vaporcapShootScript = GetComponent<VaporcapShootScript>();
}

// Converting each component to PlantAttack needs its full class definition, so a new attack needs
// its header included here as well as a case.
PlantAttack* PlantAttackController::CurrentAttack() const {
  switch (attackType) {
    case PlantAttackType::Pea: return pipwick.get();
    case PlantAttackType::Thwackleaf: return thwackleafMelee.get();
    case PlantAttackType::Rimecap: return rimecapScript.get();
    case PlantAttackType::Dreadcap: return dreadcap.get();
    case PlantAttackType::Glintsprout: return glintsprout.get();
    case PlantAttackType::Vaporcap: return vaporcapShootScript.get();
  }
  return nullptr;
}

void PlantAttackController::Update() {
  // HasValidTarget reads a stored flag without casting a ray, so it can lag behind the scene;
  // Pipwick and Glintsprout check again through CanFire.
  if (IsOtherClient(world()) || !behaviour || behaviour->IsDead() || !behaviour->HasValidTarget()) return;
  if (PlantAttack* attack = CurrentAttack()) attack->TickAttack();
}

}  // namespace hw
