/*
 * Turns the weapon and health sections of a hero's JSON entry into checked values and keeps them
 * per World. The catalog reads a hero on its first request and afterwards returns the stored
 * result until the entry differs.
 */
#include "content/heroes/HeroCombatData.h"

#include "content/common/DataFile.h"

namespace hw {

namespace {

constexpr ValueRange kAngle{-90.0f, 90.0f};
constexpr ValueRange kShare{0.0f, 1.0f};

void ReadWeapon(DataSectionReader& r, HeroWeaponData& w) {
  r.Text("projectile", w.projectile);
  r.Number("bulletForce", w.bulletForce, kPositive);
  r.Number("projectileLifetime", w.projectileLifetime, kNonNegative);
  r.Number("maxEffectiveDistance", w.maxEffectiveDistance, kPositive);
  r.Number("minDamage", w.minDamage, kNonNegative);
  // The lower limit is the minDamage just read, so the order of these two lines matters: with
  // minDamage 12, a maxDamage of 10 is refused.
  r.Number("maxDamage", w.maxDamage, {w.minDamage, kNoUpperLimit});
  r.Number("fireRate", w.fireRate, kNonNegative);
  r.Flag("isHaveBusrtFire", w.isHaveBusrtFire);
  r.Count("burstsCount", w.burstsCount, 1, 20);
  r.Number("timeToBurst", w.timeToBurst, kNonNegative);
  r.Count("magazineSize", w.magazineSize, 1, 999);
  r.Number("timeToReload", w.timeToReload, kNonNegative);
  r.Text("ammoStateString", w.ammoStateString, true);
  r.Number("spreadAim", w.spreadAim, kShare);
  r.Number("spreadNoAim", w.spreadNoAim, kShare);
  r.Number("recoilAngleAim", w.recoilAngleAim, kAngle);
  r.Number("recoilAngleYAim", w.recoilAngleYAim, kAngle);
  r.Number("recoilAngleNoAim", w.recoilAngleNoAim, kAngle);
  r.Number("recoilAngleNoYAim", w.recoilAngleNoYAim, kAngle);
  r.Number("returnSpeed", w.returnSpeed, kNonNegative);
  r.Number("recoilSpeed", w.recoilSpeed, kNonNegative);
  r.Flag("smoothReturn", w.smoothReturn);
  r.Number("recoilCrosshairMultipiller", w.recoilCrosshairMultipiller, kNonNegative);
  r.Flag("isArcshot", w.isArcshot);
  r.Text("plasmaProjectile", w.plasmaProjectile);
  r.Number("maxPlasmaTime", w.maxPlasmaTime, kPositive);
  r.Number("minDamagePlasma", w.minDamagePlasma, kNonNegative);
  r.Number("maxDamagePlasma", w.maxDamagePlasma, kNonNegative);
  // A charge shot needs something to launch. Clearing the flag leaves the ordinary weapon working
  // and also stops AddWeapon from building the glow.
  if (w.isArcshot && w.plasmaProjectile.empty()) {
    r.Bad("plasmaProjectile", "set for a hero with isArcshot (the charge shot is off)");
    w.isArcshot = false;
  }
}

void ReadHealth(DataSectionReader& r, HeroHealthData& h) { r.Number("maxPlayerHealth", h.maxPlayerHealth, kPositive); }

}  // namespace

HeroCombatData ReadHeroCombat(const HeroDefinition& hero, Log& log) {
  HeroCombatData d;
  const std::string where = "heroes \"" + hero.templateName + "\"";
  ReadSection(hero.entry, "weapon", where, d.weapon, ReadWeapon, log);
  ReadSection(hero.entry, "health", where, d.health, ReadHealth, log);
  return d;
}

// The reference points into a map node, so adding other heroes does not move it, but a changed
// entry under the same template name overwrites the values behind it.
const HeroCombatData& HeroCombatCatalog::Of(const HeroDefinition& hero, Log& log) {
  auto [it, added] = byHero_.try_emplace(hero.templateName);
  // The test of added matters for a hero with a null entry: a fresh Read also holds null, so
  // comparing entries alone would skip the reading.
  if (added || it->second.entry != hero.entry) it->second = {hero.entry, ReadHeroCombat(hero, log)};
  return it->second.data;
}

}  // namespace hw
