#pragma once
// The hero abilities on the hero templates, from content/heroes/abilities.json:
// each ability's components and its on-screen button (with the charge count
// and the cooldown fill), and the templates the abilities make: the mine
// "Spudrik", the wall "Bulwix", the bomb bean "Scorchpod", the freezing bean
// "Frostpod", the healing flower "Mendbloom" with its sun "HealSun", the
// devouring hero's back marker and the blast effect.
//
//   hero root: SpudrikSpawner | BulwixsSpawner | SpawnScorchpodScript |
//              SpawnScorchpodScriptAm | EnableReekbulbAbillity | GulpetAttack
//   ├ .../FirePoint (the throwing hand)
//   ├ AttackPoint                     the bite's centre (devouring hero)
//   ├ Reekbulb (inactive)             the drone: CharacterController, ReekbulbController
//   │   └ ReekbulbCamera              its camera (off until it flies)
//   ├ ReekbulbInterface (inactive)    the drone's stick, up, down and back buttons
//   └ HeroInterface: <Ability>Button with <Ability>Count and <Ability>Cooldown
#include <string>
#include <vector>

#include "content/heroes/HeroTemplates.h"

namespace hw {

class World;

/// Names of interface objects the bots press.
inline constexpr const char* kMineButtonName = "MineButton";
inline constexpr const char* kWallButtonName = "WallButton";
inline constexpr const char* kBeanButtonName = "BeanButton";
inline constexpr const char* kFlowerButtonName = "FlowerButton";
inline constexpr const char* kDroneButtonName = "DroneButton";
inline constexpr const char* kDroneBackButtonName = "DroneBackButton";
inline constexpr const char* kBiteButtonName = "BiteButton";
/// The layer of placed walls and flowers: not ground for a wall's own fall.
inline constexpr int kWallLayer = 12;

/// Adds the abilities that abilities.json gives `hero` to its built rig.
void AddHeroAbilities(HeroRig& rig, const HeroDefinition& hero);

struct HeroAbilityData;
/// Declares on `hero` what its abilities and bite can deal a target (common/HitAllowance.h).
void AllowAbilityHits(GameObject& hero, const HeroAbilityData& abilities);

/// Registers the templates the abilities make.
void RegisterAbilityObjectTemplates(World& world);
/// The new heroes of abilities.json, each made from its base among `heroes`
/// (the heroes of heroes.json).
std::vector<HeroDefinition> AbilityHeroDefinitions(World& world, const std::vector<HeroDefinition>& heroes);
/// Everything the abilities need, after RegisterHeroTemplates: the templates
/// the abilities make, the new heroes, and the heroes of `heroDataPath` that
/// carry abilities built with them. Returns the new heroes' template names.
std::vector<std::string> RegisterAbilityHeroTemplates(World& world, const std::string& heroDataPath);
std::vector<std::string> RegisterAbilityHeroTemplates(World& world);

}  // namespace hw
