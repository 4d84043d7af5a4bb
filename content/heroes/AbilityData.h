#pragma once
// The hero abilities as designers tune them in content/heroes/abilities.json:
// each entry names a hero (one of heroes.json, or a new one made from a
// "base" hero of that file with its own look and health) and the abilities it
// carries, each section with its values.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/heroes/HeroData.h"

namespace hw {

class Log;

struct MineAbilityData {
  int maxSpudrikCount = 3;           ///< [Limit: 1..20]
  float cooldownDuration = 5.0f;     ///< [Limit: > 0]
  float flightDuration = 0.8f;       ///< [Limit: > 0]
  float arcHeight = 1.2f;            ///< [Limit: >= 0]
  float spawnDistanceForward = 2.0f; ///< [Limit: >= 0]
  float maxSlopeAngle = 45.0f;       ///< [Limit: 0..90]
  float activationRadius = 1.0f;     ///< [Limit: > 0]
  float explosionRadius = 5.0f;      ///< [Limit: > 0]
  float minDamage = 10.0f;           ///< At the blast's rim. [Limit: >= 0]
  float maxDamage = 50.0f;           ///< At the mine. [Limit: >= 0]
  float minForce = 5.0f;             ///< [Limit: >= 0]
  float maxForce = 15.0f;            ///< [Limit: >= 0]
  float maxShakePower = 0.7f;        ///< [Limit: >= 0]
  float shakeDuration = 0.5f;        ///< [Limit: >= 0]
};

struct WallAbilityData {
  int bulwixsCount = 3;              ///< [Limit: 0..20]
  float fallSpeed = 2.0f;            ///< [Limit: > 0]
  float maxHealth = 400.0f;          ///< [Limit: > 0]
};

struct DroneAbilityData {
  float moveSpeed = 6.0f;            ///< [Limit: >= 0]
  float verticalSpeed = 5.0f;        ///< [Limit: >= 0]
  float acceleration = 8.0f;         ///< [Limit: >= 0]
  float deceleration = 6.0f;         ///< [Limit: >= 0]
  float maxHeight = 15.0f;           ///< World height of the ceiling.
  float softLimitDistance = 2.0f;    ///< [Limit: >= 0]
};

struct BeanAbilityData {
  float forceMagnitude = 7.0f;       ///< [Limit: >= 0]
  float torqueMagnitude = 7.0f;      ///< [Limit: >= 0]
  int maxCount = 1;                  ///< [Limit: 1..20]
  float cooldownDuration = 6.0f;     ///< [Limit: > 0]
  float minTime = 0.5f;              ///< Fuse. [Limit: >= 0]
  float maxTime = 1.5f;              ///< [Limit: >= minTime]
  float explosionRadius = 5.0f;      ///< [Limit: > 0]
  int minDamage = 60;                ///< At the centre. [Limit: 0..10000]
  int maxDamage = 20;                ///< At the rim. [Limit: 0..10000]
  float explosionForce = 700.0f;     ///< [Limit: >= 0]
  float upwardModifier = 100.0f;
  float shakePower = 2.0f;           ///< [Limit: >= 0]
  // The freezing bean's chill.
  int minDamageIce = 60;             ///< [Limit: 0..10000]
  int maxDamageIce = 30;             ///< [Limit: 0..10000]
};

struct FlowerAbilityData {
  int count = 2;                     ///< Flowers a hero may place. [Limit: 0..20]
  float fallSpeed = 2.0f;            ///< [Limit: > 0]
  float maxHealth = 150.0f;          ///< [Limit: > 0]
  float maxTime = 5.0f;              ///< Seconds between volleys. [Limit: > 0]
  int sunCount = 3;                  ///< [Limit: 0..36]
  float throwForce = 3.0f;           ///< [Limit: >= 0]
  float healRadius = 3.0f;           ///< [Limit: > 0]
  float healValue = 20.0f;           ///< [Limit: >= 0]
  float timeToDestroy = 6.0f;        ///< [Limit: > 0]
};

struct DevourAbilityData {
  float attackDamage = 25.0f;        ///< [Limit: >= 0]
  float attackRange = 2.0f;          ///< [Limit: > 0]
  float attackRate = 1.0f;           ///< [Limit: > 0]
  float eatRange = 2.0f;             ///< [Limit: > 0]
  float durationChew = 5.0f;         ///< [Limit: >= 0]
  float moveSpeedMultipiller = 0.7f; ///< [Limit: >= 0]
};

struct HeroAbilityData {
  std::string templateName;
  std::string base;                  ///< For a new hero: the heroes.json hero it starts from.
  nlohmann::json entry = nlohmann::json::object();  ///< The whole entry, for look and health.
  std::optional<MineAbilityData> mine;
  std::optional<WallAbilityData> wall;
  std::optional<DroneAbilityData> drone;
  std::optional<BeanAbilityData> bean;
  std::optional<BeanAbilityData> iceBean;
  std::optional<FlowerAbilityData> flower;
  std::optional<DevourAbilityData> devour;
};

/// Reads abilities.json text; a malformed file gives no abilities, a bad value
/// keeps its built-in setting; each is an error in `log`.
std::vector<HeroAbilityData> ParseHeroAbilities(const std::string& text, const std::string& where, Log& log);
std::vector<HeroAbilityData> LoadHeroAbilities(const std::string& path, Log& log);
std::string DefaultHeroAbilityDataPath();

/// Each hero's abilities, read once per World from the data file.
class HeroAbilityCatalog {
 public:
  /// Reads `path` (the shipped file when empty) the first time it is asked.
  const std::vector<HeroAbilityData>& All(Log& log, const std::string& path = "");
  const HeroAbilityData* Of(const std::string& templateName, Log& log);

 private:
  bool read_ = false;
  std::vector<HeroAbilityData> heroes_;
};

}  // namespace hw
