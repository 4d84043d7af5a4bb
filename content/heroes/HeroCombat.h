#pragma once
// The fighting half of a hero: its weapon and projectiles, its health and its
// death, wired to the rig that HeroTemplates builds.
#include "content/heroes/HeroTemplates.h"

namespace hw {

class ShootController;
struct HeroWeaponData;

/// Adds the weapon and the health of `hero` to a built rig.
void AddHeroCombat(HeroRig& rig, const HeroDefinition& hero);

/// Declares on `hero` what its weapon can deal a target (common/HitAllowance.h).
void AllowWeaponHits(GameObject& hero, const HeroWeaponData& data, const ShootController& weapon);

}  // namespace hw
