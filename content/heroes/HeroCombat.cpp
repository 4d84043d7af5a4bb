#include "content/heroes/HeroCombat.h"

namespace hw {

// The weapon (ShootController) and the health (PlayerHealth) join the rig here,
// from the "weapon" and "health" sections of each hero's entry in heroes.json.
void AddHeroCombat(HeroRig&, const HeroDefinition&) {}

}  // namespace hw
