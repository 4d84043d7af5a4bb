#pragma once
// The fighting values of the shooter heroes as designers tune them: the
// "weapon" and "health" sections beside each hero's entry in heroes.json.
#include <map>
#include <string>

#include "content/heroes/HeroData.h"

namespace hw {

class Log;

struct HeroWeaponData {
  std::string projectile = "PipwickPea";  ///< Projectile template of the ordinary shot.
  float bulletForce = 30.0f;              ///< Launch speed, m/s. [Limit: > 0]
  float projectileLifetime = 3.0f;        ///< Seconds; below 1 counts as 5. [Limit: >= 0]
  float maxEffectiveDistance = 30.0f;     ///< [Limit: > 0]
  float minDamage = 5.0f;                 ///< Per request; a hit asks twice. [Limit: >= 0]
  float maxDamage = 9.0f;                 ///< [Limit: >= minDamage]
  float fireRate = 0.25f;                 ///< Seconds between accepted requests. [Limit: >= 0]
  bool isHaveBusrtFire = false;
  int burstsCount = 3;                    ///< [Limit: 1..20]
  float timeToBurst = 0.15f;              ///< [Limit: >= 0]
  int magazineSize = 24;                  ///< [Limit: 1..999]
  float timeToReload = 2.0f;              ///< [Limit: >= 0]
  std::string ammoStateString;            ///< Shown under the count while not reloading.
  float spreadAim = 0.004f;               ///< [Limit: 0..1]
  float spreadNoAim = 0.02f;              ///< Also the spread before the first toggle. [Limit: 0..1]
  float recoilAngleAim = -0.6f;           ///< Degrees. [Limit: -90..90]
  float recoilAngleYAim = -0.15f;
  float recoilAngleNoAim = -1.2f;         ///< Also the kick before the first toggle.
  float recoilAngleNoYAim = -0.3f;
  float returnSpeed = 10.0f;              ///< [Limit: >= 0]
  float recoilSpeed = 20.0f;              ///< [Limit: >= 0]
  bool smoothReturn = true;
  float recoilCrosshairMultipiller = 6.0f;  ///< [Limit: >= 0]
  bool isArcshot = false;
  std::string plasmaProjectile;           ///< Projectile template of the charged shot.
  float maxPlasmaTime = 3.0f;             ///< [Limit: > 0]
  float minDamagePlasma = 0.0f;           ///< [Limit: >= 0]
  float maxDamagePlasma = 0.0f;           ///< [Limit: >= 0]
  bool operator==(const HeroWeaponData&) const = default;
};

struct HeroHealthData {
  float maxPlayerHealth = 150.0f;         ///< [Limit: > 0]
  bool operator==(const HeroHealthData&) const = default;
};

struct HeroCombatData {
  HeroWeaponData weapon;
  HeroHealthData health;
  bool operator==(const HeroCombatData&) const = default;
};

/// Reads the "weapon" and "health" sections of `hero`'s entry over the type
/// defaults above; a bad value keeps its type default and is an error in `log`.
HeroCombatData ReadHeroCombat(const HeroDefinition& hero, Log& log);

/// Each hero's values read once per World (again only when its entry changes),
/// so a data error is reported once, not at every spawn.
class HeroCombatCatalog {
 public:
  const HeroCombatData& Of(const HeroDefinition& hero, Log& log);

 private:
  struct Read {
    nlohmann::json entry;
    HeroCombatData data;
  };
  std::map<std::string, Read> byHero_;
};

}  // namespace hw
